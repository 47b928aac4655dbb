// The reader's language for Qt's and the engine's own texts, and the
// engine's command line that carries it and keeps the terminal quiet.

#include "viewer/engineenv.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <QWebEnginePage>

namespace {
// Setting this variable marks the copy of the program that systemLocaleFollowsLang starts, so that
// copy runs the check itself and does not start another copy.
constexpr char kChildVariable[] = "PALOMITH_TEST_LANGUAGE_CHILD";
}

// Checks how a QLocale becomes the engine's language tag and command-line flags, and which
// translations installQtTranslations puts in place for Qt's dialogs and the engine's menus.
class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void engineLanguage_data();
    void engineLanguage();
    void engineFlags_data();
    void engineFlags();
    void systemLocaleFollowsLang();
    void translationsOfTheLocale_data();
    void translationsOfTheLocale();
};

// Runs after each test row. It removes and deletes each translator that is a direct child of the
// application, so one row's catalogues cannot change the button texts that the next row reads.
void TestLanguage::cleanup()
{
    for (QTranslator* translator : qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// The region stays in the tag with a hyphen. A language alone takes the territory that QLocale
// gives it, so "es" becomes "es-ES". The C locale gives an empty tag, which means no language is
// named.
void TestLanguage::engineLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("language");
    QTest::newRow("Brazil") << "pt_BR" << QByteArray("pt-BR");
    QTest::newRow("Portugal") << "pt_PT" << QByteArray("pt-PT");
    QTest::newRow("Germany") << "de_DE" << QByteArray("de-DE");
    QTest::newRow("language alone") << "es" << QByteArray("es-ES");
    QTest::newRow("C locale names none") << "C" << QByteArray();
}

void TestLanguage::engineLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, language);
    QCOMPARE(::engineLanguage(QLocale(locale)), language);
}

// The user's flags are trimmed and come first. --lang is added only when the locale names a
// language and the user gave no --lang. --log-level=3 is added only when quiet is true and the
// user gave no level.
void TestLanguage::engineFlags_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("flags");

    QTest::newRow("quiet, Brazil") << QByteArray() << true << "pt_BR" << QByteArray("--lang=pt-BR --log-level=3");
    QTest::newRow("log asked for") << QByteArray() << false << "pt_BR" << QByteArray("--lang=pt-BR");
    QTest::newRow("C locale") << QByteArray() << true << "C" << QByteArray("--log-level=3");
    // Outer spaces are dropped and inner spacing is kept: "  --disable-gpu --foo=a  " with de_DE
    // and quiet gives "--disable-gpu --foo=a --lang=de-DE --log-level=3".
    QTest::newRow("user's flags first, kept") << QByteArray("  --disable-gpu --foo=a  ") << true << "de_DE"
                                              << QByteArray("--disable-gpu --foo=a --lang=de-DE --log-level=3");
    QTest::newRow("user's language wins") << QByteArray("--lang=fr") << true << "pt_BR"
                                          << QByteArray("--lang=fr --log-level=3");
    QTest::newRow("user's log level wins") << QByteArray("--log-level=0 --enable-logging=stderr") << true << "C"
                                           << QByteArray("--log-level=0 --enable-logging=stderr");
    // A flag counts as the user's language only on a whole-name match, so "--language-x" does not
    // stop --lang=de-DE from being added.
    QTest::newRow("a longer flag is another flag") << QByteArray("--language-x") << true << "de_DE"
                                                   << QByteArray("--language-x --lang=de-DE --log-level=3");
}

void TestLanguage::engineFlags()
{
    QFETCH(QByteArray, user);
    QFETCH(bool, quiet);
    QFETCH(QString, locale);
    QFETCH(QByteArray, flags);
    QCOMPARE(::engineFlags(user, quiet, QLocale(locale)), flags);
}

void TestLanguage::systemLocaleFollowsLang()
{
    // The locale is read from the environment once per process, so the
    // check runs in a copy of this program started as a Brazilian reader's
    // would be: LANG=pt_BR.UTF-8 and nothing that overrides it.
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        // Runs in the child: the locale must come from LANG alone, and Qt's catalogue must load
        // for it.
        QCOMPARE(QLocale::system().name(), QStringLiteral("pt_BR"));
        const QStringList installed = installQtTranslations(*qApp, QLocale::system());
        QVERIFY2(installed.contains(QStringLiteral("qt")), qPrintable(installed.join(',')));
        QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
        QCOMPARE(buttons.button(QDialogButtonBox::Close)->text(), QStringLiteral("Fechar"));
        return;
    }
    // LC_ALL, LC_MESSAGES and LANGUAGE are removed from the parent's environment, because any of
    // them left set could decide the child's locale in place of LANG.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Passing the function name makes the child run only this test.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("systemLocaleFollowsLang")});
    QVERIFY(child.waitForFinished(60000));
    const QString log = QString::fromLocal8Bit(child.readAll());
    // With the channels merged, a failing child's whole output appears in the message.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(log));
    // An exit code of 0 is not enough on its own; the PASS line shows that this function actually
    // ran in the child and passed.
    QVERIFY2(log.contains(QStringLiteral("PASS   : TestLanguage::systemLocaleFollowsLang()")), qPrintable(log));
}

// Each row names the locale and the expected untranslated text for Qt's Cancel button and the
// engine's Back action.
void TestLanguage::translationsOfTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("cancel"); // Qt's own dialogs
    QTest::addColumn<QString>("back");   // the engine's context menu

    // Brazilian Portuguese has Qt's texts but no catalogue of the engine's.
    QTest::newRow("Brazil") << "pt_BR" << "Cancelar" << "Back";
    QTest::newRow("Germany") << "de_DE" << "Abbrechen" << "Zurück";
    QTest::newRow("English") << "en_US" << "Cancel" << "Back";
    // "tlh" has no catalogue at all, so both texts fall back to English.
    QTest::newRow("no catalogue") << "tlh" << "Cancel" << "Back";
}

// The row's locale is passed directly rather than the system one. The button box and the page are
// built only after the translations are installed, so their texts are looked up with those
// translations in place.
void TestLanguage::translationsOfTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, cancel);
    QFETCH(QString, back);
    installQtTranslations(*qApp, QLocale(locale));

    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    // The '&' mnemonic markers are removed, because where they fall differs from one translation
    // to another.
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), cancel);
    QWebEnginePage page;
    QCOMPARE(page.action(QWebEnginePage::Back)->text().remove(QLatin1Char('&')), back);
}

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
