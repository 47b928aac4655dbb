/*
 * Tests the about box through its named child labels and its getters: each set value is shown in a
 * plain or rich-text label and read back, labels stay hidden while empty, descriptions are split
 * on CR LF, the link and the address become http and mailto URLs, and clicks on them reach the
 * current Shell. Link clicks go to a RecordingShell that a ScopedShell puts in use, so no real
 * program is started. Tests that check visibility show the box and wait until its window is
 * exposed, since a child of an unshown box never reports itself visible.
 */
#include "viewer/aboutbox.h"
#include "testsupport.h"
#include "testshell.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QtTest>

class TestAboutBox : public QObject
{
    Q_OBJECT

private slots:
    void showsEachValue();
    void startsWithNothingButIconAndOk();
    void copyrightShowsOnlyWhenSet();
    void descriptionLines_data();
    void descriptionLines();
    void appNameSize();
    void bookTextIsNotMarkup();
    void linkUrls_data();
    void linkUrls();
    void clickingLinkAndAddressOpensThem();
    void okClosesTheBox();

private:
    // qFatal ends the whole run on a missing label, so no caller ever dereferences a null pointer.
    static QLabel* label(const AboutBox& box, const char* name)
    {
        auto* found = box.findChild<QLabel*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no label %s", name);
        return found;
    }
};

void TestAboutBox::showsEachValue()
{
    AboutBox box;
    box.setCaptionTitle(QStringLiteral("Sobre o Livro"));
    box.setAppName(QStringLiteral("Meu Livro"));
    box.setVersion(QStringLiteral("Versão 1.2"));
    box.setCopyright(QStringLiteral("© 2004 Autora"));
    box.setDescription(QStringLiteral("Um livro.\r\n"));
    box.setLink(QStringLiteral("www.example.org"));
    box.setEmail(QStringLiteral("autora@example.org"));
    box.show();
    QVERIFY(testsupport::waitForExposed(&box));

    QCOMPARE(box.windowTitle(), QStringLiteral("Sobre o Livro"));
    QCOMPARE(box.captionTitle(), QStringLiteral("Sobre o Livro"));
    // Each row compares both the label's visible text and the getter with one expected string, so
    // the shown and stored values cannot drift apart.
    const struct {
        const char* name;
        QString shown;
        QString stored;
    } rows[] = {
        {"about_appname", QStringLiteral("Meu Livro"), box.appName()},
        {"about_version", QStringLiteral("Versão 1.2"), box.version()},
        {"about_copyright", QStringLiteral("© 2004 Autora"), box.copyright()},
        {"about_description", QStringLiteral("Um livro."), box.descriptionLines().join('\n')},
        {"about_link", QStringLiteral("www.example.org"), box.link()},
        {"about_email", QStringLiteral("autora@example.org"), box.email()},
    };
    for (const auto& row : rows) {
        QLabel* shown = label(box, row.name);
        QVERIFY2(shown->isVisible(), row.name);
        // Rich-text labels (the link and the address) are compared by what
        // a reader sees, not by their markup.
        QTextDocument doc;
        doc.setHtml(shown->text());
        // A plain-text label's text is taken as it stands, since parsing it as HTML would alter
        // characters such as '<' and '&'.
        const QString visible = shown->textFormat() == Qt::PlainText ? shown->text() : doc.toPlainText();
        QCOMPARE(visible, row.shown);
        QCOMPARE(row.stored, row.shown);
    }
}

void TestAboutBox::startsWithNothingButIconAndOk()
{
    AboutBox box;
    box.show();
    QVERIFY(testsupport::waitForExposed(&box));
    for (const char* name : {"about_appname", "about_version", "about_copyright",
                             "about_description", "about_link", "about_email"}) {
        // With nothing set, every text label is both hidden and empty.
        QVERIFY2(!label(box, name)->isVisible(), name);
        QVERIFY2(label(box, name)->text().isEmpty(), name);
    }
    QVERIFY(box.copyright().isEmpty());
    // The icon is present even on an empty box.
    QVERIFY(!label(box, "about_icon")->pixmap().isNull());
    auto* buttons = box.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    // Exactly one button, and that one is OK.
    QCOMPARE(buttons->buttons().size(), 1);
    QVERIFY(buttons->button(QDialogButtonBox::Ok));
}

void TestAboutBox::copyrightShowsOnlyWhenSet()
{
    AboutBox box;
    box.show();
    QVERIFY(testsupport::waitForExposed(&box));
    box.setCopyright(QStringLiteral("(c) 2004"));
    QVERIFY(label(box, "about_copyright")->isVisible());
    box.setCopyright(QString());
    QVERIFY(!label(box, "about_copyright")->isVisible());
    QVERIFY(box.copyright().isEmpty());
}

void TestAboutBox::descriptionLines_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("lines");
    // A final CR LF adds no empty line, so "um\r\ndois\r\ntrês\r\n" gives three lines, while a
    // lone "\r\n" gives one empty line and an empty string gives none.
    QTest::newRow("three lines") << QStringLiteral("um\r\ndois\r\ntrês\r\n")
                                 << QStringList{"um", "dois", "três"};
    QTest::newRow("empty line between") << QStringLiteral("um\r\n\r\ndois\r\n")
                                        << QStringList{"um", "", "dois"};
    QTest::newRow("no final break") << QStringLiteral("um\r\ndois") << QStringList{"um", "dois"};
    QTest::newRow("single empty line") << QStringLiteral("\r\n") << QStringList{""};
    QTest::newRow("empty") << QString() << QStringList{};
}

void TestAboutBox::descriptionLines()
{
    QFETCH(QString, description);
    QFETCH(QStringList, lines);
    AboutBox box;
    box.setDescription(description);
    // description() keeps the raw text with its CR LF, while descriptionLines() returns it split.
    QCOMPARE(box.description(), description);
    QCOMPARE(box.descriptionLines(), lines);
    const QString shown = label(box, "about_description")->text();
    // The label joins the lines with LF alone, which the next check confirms by finding no CR
    // left.
    QCOMPARE(shown, lines.join('\n'));
    QVERIFY(!shown.contains('\r'));
}

void TestAboutBox::appNameSize()
{
    AboutBox box;
    box.setAppName(QStringLiteral("Livro"));
    // Read before any size is set, so it is the standard size that 0 must bring back.
    const int standard = label(box, "about_appname")->font().pointSize();

    box.setAppNameSize(22);
    QCOMPARE(box.appNameSize(), 22);
    QCOMPARE(label(box, "about_appname")->font().pointSize(), 22);
    // Only the name's font changes; the version keeps the box's font.
    QCOMPARE(label(box, "about_version")->font().pointSize(), box.font().pointSize());

    box.setAppNameSize(0);
    QCOMPARE(label(box, "about_appname")->font().pointSize(), standard);
}

void TestAboutBox::bookTextIsNotMarkup()
{
    AboutBox box;
    box.setLink(QStringLiteral("site.org/?a=1&b=<2>"));
    box.setAppName(QStringLiteral("<b>Livro</b> & Cia"));
    QLabel* name = label(box, "about_appname");
    // As plain text the label lays out all of the characters; as markup it
    // would drop the tags.
    QCOMPARE(name->textFormat(), Qt::PlainText);
    QCOMPARE(name->text(), QStringLiteral("<b>Livro</b> & Cia"));
    QTextDocument doc;
    doc.setHtml(label(box, "about_link")->text());
    // The link label is rich text, yet its plain text still shows '&', '<' and '>' as typed, so
    // the link was escaped, not read as markup.
    QCOMPARE(doc.toPlainText(), QStringLiteral("site.org/?a=1&b=<2>"));
}

void TestAboutBox::linkUrls_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QUrl>("linkUrl");
    QTest::addColumn<QUrl>("emailUrl");
    QTest::newRow("bare host") << "www.example.org" << "eu@example.org"
                               << QUrl("http://www.example.org") << QUrl("mailto:eu@example.org");
    QTest::newRow("host and path") << "example.org/livro/p.htm?x=1" << "eu@example.org"
                                   << QUrl("http://example.org/livro/p.htm?x=1")
                                   << QUrl("mailto:eu@example.org");
    QTest::newRow("own scheme kept") << "https://example.org/" << "mailto:eu@example.org"
                                     << QUrl("https://example.org/") << QUrl("mailto:eu@example.org");
    QTest::newRow("host with port") << "localhost:8080/a" << " eu@example.org "
                                    << QUrl("http://localhost:8080/a") << QUrl("mailto:eu@example.org");
    QTest::newRow("nothing set") << "" << "" << QUrl() << QUrl();
}

void TestAboutBox::linkUrls()
{
    QFETCH(QString, link);
    QFETCH(QString, email);
    QFETCH(QUrl, linkUrl);
    QFETCH(QUrl, emailUrl);
    AboutBox box;
    box.setLink(link);
    box.setEmail(email);
    QCOMPARE(box.linkUrl(), linkUrl);
    QCOMPARE(box.emailUrl(), emailUrl);
}

void TestAboutBox::clickingLinkAndAddressOpensThem()
{
    RecordingShell shell;
    // The guard makes the recorder the current shell for this test only and resets it to null at
    // scope end.
    ScopedShell use(&shell);
    AboutBox box;
    box.setAppName(QStringLiteral("Livro"));
    box.setLink(QStringLiteral("www.example.org"));
    box.setEmail(QStringLiteral("eu@example.org"));
    box.show();
    QVERIFY(testsupport::waitForExposed(&box));

    // A click on the first letters of each, as a reader would.
    for (const char* name : {"about_link", "about_email"}) {
        QLabel* target = label(box, name);
        // Three pixels in, at half height, lands on the first letters of the text rather than
        // empty label space.
        const QPoint onText(3, target->height() / 2);
        QTest::mouseMove(target, onText);
        QTest::mousePress(target, Qt::LeftButton, {}, onText);
        QTest::mouseRelease(target, Qt::LeftButton, {}, onText);
    }
    QCOMPARE(shell.calls.size(), 2); // opened as each click is released
    // The calls come in loop order, the link first and then the address, each as an OpenUrl.
    QCOMPARE(shell.calls[0].kind, RecordingShell::Kind::OpenUrl);
    QCOMPARE(shell.calls[0].url, QUrl("http://www.example.org"));
    QCOMPARE(shell.calls[1].kind, RecordingShell::Kind::OpenUrl);
    QCOMPARE(shell.calls[1].url, QUrl("mailto:eu@example.org"));
    QVERIFY(box.isVisible()); // opening a link leaves the box open
}

void TestAboutBox::okClosesTheBox()
{
    AboutBox box;
    box.show();
    QVERIFY(testsupport::waitForExposed(&box));
    auto* ok = box.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    // A click on OK must both hide the box and accept it.
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

// No web view is used here, so the plain QTEST_MAIN serves without registering the engine's scheme
// first.
QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
