// The tool-bar buttons' handlers. Commands of the action language press the
// buttons by calling these directly.

#include "viewer/mainwindow.h"

#include "core/convert.h"
#include "core/paths.h"
#include "core/text.h"
#include "viewer/aboutbox.h"
#include "viewer/booktext.h"
#include "viewer/dialogs.h"
#include "viewer/webbrowser.h"

void Tform_apresentacao::b_homeClick()
{
    const bool alternate = palomith::strToBool(m_fields.alt_home_on);
    const std::string& target = (alternate && !m_fields.alt_home_path.empty()) ? m_fields.alt_home_path : m_fields.index_path;
    navigateBookPath(palomith::indexRelativePath(target));
}

void Tform_apresentacao::b_voltaClick()
{
    Web->GoBack();
}

void Tform_apresentacao::b_proximoClick()
{
    Web->GoForward();
}

void Tform_apresentacao::b_refreshClick()
{
    if (!(m_fields.scrollbar_colors_on || m_fields.body_border_on)) {
        Web->Refresh();
        return;
    }
    // The last address is 8-bit text, which cannot hold every character of
    // a file name. When it names the page on show (with or without the
    // anchor the page has moved to since), that page's own address is taken,
    // so that nothing is lost on the way back to the engine.
    const QUrl shown = Web->url();
    for (const QUrl& candidate : {shown, shown.adjusted(QUrl::RemoveFragment)}) {
        if (!candidate.isEmpty() && bookAddress(candidate) == m_fields.last_url) {
            Web->Navigate(candidate);
            return;
        }
    }
    Web->Navigate(QUrl(fromBook(m_fields.last_url)));
}

void Tform_apresentacao::b_stopClick()
{
    Web->Stop();
}

void Tform_apresentacao::bot_selectallClick()
{
    try {
        Web->selectAll();
    } catch (const std::exception&) {
        // Select all does nothing visible when there is nothing to select.
    }
}

void Tform_apresentacao::botao_copiarClick()
{
    try {
        Web->copySelection();
    } catch (const std::exception&) {
        // Copy does nothing visible when there is nothing to copy.
    }
}

void Tform_apresentacao::bt_imprimirClick()
{
    Web->print(m_fields.print_with_dialog);
}

void Tform_apresentacao::bt_sairClick()
{
    close();
}

void Tform_apresentacao::b_aboutClick()
{
    Sobre->setCaptionTitle(fromBook(m_fields.about_title));
    if (m_fields.about_copyright != "\xA9")
        Sobre->setCopyright(fromBook(m_fields.about_copyright));
    Sobre->setAppNameSize(palomith::strToInt(m_fields.about_name_size));
    Sobre->setAppname(fromBook(m_fields.about_app_name));
    Sobre->setVersion(fromBook(m_fields.about_version));
    std::vector<std::string> pieces = palomith::splitOn(m_fields.about_description, "<!>");
    if (pieces.back().empty())
        pieces.pop_back(); // no empty last line
    QString description;
    for (const std::string& piece : pieces)
        description += fromBook(piece) + QStringLiteral("\r\n");
    Sobre->setDescription(description);
    Sobre->setJump(fromBook(m_fields.about_link));
    Sobre->setEMail(fromBook(m_fields.about_email));
    Dialogs::exec(Sobre, Dialogs::Kind::About);
}

