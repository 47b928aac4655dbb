#include "testsupport.h"

#include "tools/bookwriter.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

std::vector<std::string> defaultSettings()
{
    std::vector<std::string> l(99);
    l[0] = "Livro de Teste";
    l[1] = "0";
    l[2] = "clNavy";
    l[3] = "0";
    l[4] = "0";
    l[5] = "720";
    l[6] = "480";
    l[7] = "-1";
    l[8] = "-1";
    l[9] = "-1";
    l[10] = "C:\\Livro\\data\\index.htm";
    l[11] = "-1";
    l[12] = "true";
    l[13] = "Sobre o livro";
    l[14] = "Livro de Teste";
    l[15] = "1.0";
    l[16] = "Primeira linha<!>Segunda linha";
    l[17] = "www.example.org";
    l[18] = "autor@example.org";
    l[20] = "";
    l[21] = "-1";
    l[22] = "0";
    l[23] = "0";
    l[24] = "0";
    l[25] = "#C0C0C0";
    l[26] = "#FFFFFF";
    l[27] = "#E0E0E0";
    l[28] = "#000000";
    l[29] = "#808080";
    l[30] = "#000000";
    l[31] = "#E0E0E0";
    l[32] = "0";
    l[33] = "0";
    l[34] = "solid";
    l[35] = "#000000";
    l[36] = "0";
    l[37] = "P\xe1gina Principal";
    l[38] = "Voltar";
    l[39] = "Avan\xe7" "ar";
    l[40] = "Atualizar";
    l[41] = "Parar";
    l[42] = "Selecionar Tudo";
    l[43] = "Copiar";
    l[44] = "Imprimir";
    l[45] = "Sair";
    l[46] = "Sobre";
    l[49] = "O arquivo de \xedndice n\xe3o foi encontrado.";
    l[50] = "0";
    l[51] = "";
    l[80] = "0";
    l[81] = "";
    for (int i = 82; i <= 90; ++i)
        l[static_cast<std::size_t>(i)] = "true";
    l[92] = "false";
    l[93] = "false";
    l[94] = "false";
    l[97] = "\xa9";
    l[98] = "22";
    return l;
}

Book::Book()
{
    m_dir.setAutoRemove(true);
}

QString Book::executable() const
{
    return m_dir.filePath(QStringLiteral("book"));
}

QString Book::pagePath(const QString& relativePath) const
{
    return m_dir.filePath(relativePath);
}

QString Book::writePlain()
{
    QFile f(executable());
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("a stand-in for the viewer's executable\n");
    return executable();
}

QString Book::writeBlock(const std::string& block)
{
    writePlain();
    palomith::appendPayload(executable().toStdString(), block);
    return executable();
}

QString Book::write(const std::vector<std::string>& lines)
{
    std::string block;
    for (const auto& line : lines)
        block += line + "\r\n";
    return writeBlock(block);
}

void Book::addPage(const QString& relativePath, const QString& html)
{
    const QString path = pagePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(html.toUtf8());
}

DialogRecorder::DialogRecorder(int answer_)
    : answer(answer_)
{
    Dialogs::setTestHandler([this](const Dialogs::Shown& s) {
        shown.append(s);
        return answer;
    });
}

DialogRecorder::~DialogRecorder()
{
    Dialogs::setTestHandler({});
}

QList<Dialogs::Shown> DialogRecorder::ofKind(Dialogs::Kind kind) const
{
    QList<Dialogs::Shown> out;
    for (const auto& s : shown) {
        if (s.kind == kind)
            out.append(s);
    }
    return out;
}

QStringList DialogRecorder::errors() const
{
    QStringList out;
    for (const auto& s : ofKind(Dialogs::Kind::Error))
        out.append(s.text);
    return out;
}

} // namespace testsupport
