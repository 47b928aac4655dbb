// Menu-item commands on a built menu bar: each changes the one action it
// addresses and leaves every other action as it was (the same objects), an
// item with sub-items runs its action each time its sub-menu opens while the
// sub-menu stays open and its sub-items stay reachable, by keyboard and by
// mouse. Every case runs on a small bar, made whole at once, and on a big
// one, whose menus are made when they first open.

#include "testsupport.h"
#include "viewer/bookmenubar.h"

#include "core/errors.h"
#include "viewer/bookwindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

using testsupport::Book;
using testsupport::DialogRecorder;
using testsupport::StartedWindow;

namespace {

// Menu "Book": "Chapters" (sub-items "One", "Two"; its action disables
// "Index", renames "Other" and shows a message), "Index", "Other", "Last".
std::vector<std::string> bookMenu(bool big)
{
    // A second menu of 60 items with 20 sub-items each takes the bar past
    // the size made whole at once.
    const int extraItems = big ? 60 : 2;
    std::string items = "x";
    for (int i = 1; i < extraItems; ++i)
        items += "-@-x";
    std::string subs = "s";
    for (int i = 1; i < 20; ++i)
        subs += "-@-s";
    std::vector<std::string> lines = {
        "[GERAL]",
        "MENU_0=&Book",
        "MENU_1=&Extra",
        "[MENU]",
        "ITENS_0=&Chapters-@-&Index-@-&Other-@-&Last",
        "ITENS_1=" + items,
        "[SUBMENUS]",
        "ITENS-|0.0|=&One-@-&Two",
    };
    if (big) {
        for (int i = 0; i < extraItems; ++i)
            lines.push_back("ITENS-|1." + std::to_string(i) + "|=" + subs);
    }
    for (const char* l : {
             "[ACOES]",
             "MENUx0_0=DISABLEMENUITEM \"MENUx0_1\"-@-RENAMEMENUITEM \"MENUx0_2\"==\"&Renamed\"-@-MESSAGE \"opened\"",
             "MENUx0_0_0=MESSAGE \"one\"",
             "MENUx0_0_1=MESSAGE \"two\"",
             "MENUx0_1=MESSAGE \"index\"",
             "MENUx0_3=MESSAGE \"last\"",
         })
        lines.push_back(l);
    return lines;
}

std::unique_ptr<StartedWindow> makeViewer(Book& book, bool big)
{
    book.addPage("data/index.htm", "<html><head><title>Livro</title></head><body>x</body></html>");
    std::vector<std::string> lines = testsupport::defaultSettings();
    lines[50] = "1";
    const std::vector<std::string> menu = bookMenu(big);
    lines.insert(lines.end(), menu.begin(), menu.end());
    return std::make_unique<StartedWindow>(book.write(lines));
}

QAction* item(const StartedWindow& w, const char* name)
{
    return w.bookMenuBar()->findChild<QAction*>(QLatin1String(name));
}

QMenu* barMenu(const StartedWindow& w, int index)
{
    return w.bookMenuBar()->actions().at(index)->menu();
}

QStringList messages(const DialogRecorder& d)
{
    QStringList captions;
    for (const auto& shown : d.ofKind(Dialogs::Kind::Message))
        captions << shown.caption;
    return captions;
}

// Waits until `menu` has announced its opening `count` times.
bool opened(QSignalSpy& spy, int count)
{
    return testsupport::waitForCount(spy, count, 5000);
}

// Every action of the bar that exists now, by object name (menus of the bar
// by their index).
std::map<QString, QPointer<QAction>> allActions(const StartedWindow& w)
{
    std::map<QString, QPointer<QAction>> out;
    const QList<QAction*> menus = w.bookMenuBar()->actions();
    for (qsizetype i = 0; i < menus.size(); ++i)
        out[QStringLiteral("bar%1").arg(i)] = menus[i];
    for (QAction* a : w.bookMenuBar()->findChildren<QAction*>()) {
        if (a->objectName().startsWith(QLatin1String("MENUx")))
            out[a->objectName()] = a;
    }
    return out;
}

struct State {
    QString text;
    bool enabled;
};

} // namespace

class TestMenuUpdates : public QObject {
    Q_OBJECT
private slots:
    void bigBarIsMadeWhenOpened_data();
    void bigBarIsMadeWhenOpened();
    void subMenuWithActionByKeyboard_data();
    void subMenuWithActionByKeyboard();
    void subMenuWithActionByMouse_data();
    void subMenuWithActionByMouse();
    void commandChangesOnlyItsItem_data();
    void commandChangesOnlyItsItem();
    void commandsAfterDeletion_data();
    void commandsAfterDeletion();
    void itemDeletesItself();
    void lastSubItemDeleted();

private:
    void sizes();
};

void TestMenuUpdates::sizes()
{
    QTest::addColumn<bool>("big");
    QTest::newRow("made whole") << false;
    QTest::newRow("made when opened") << true;
}

void TestMenuUpdates::bigBarIsMadeWhenOpened_data()
{
    sizes();
}

void TestMenuUpdates::bigBarIsMadeWhenOpened()
{
    QFETCH(bool, big);
    Book book;
    DialogRecorder dialogs;
    auto w = makeViewer(book, big);
    // Commands before the menu was ever opened reach it all the same.
    palomith::executeActions("DISABLEMENUITEM \"MENUx0_3\"-@-RENAMEMENUITEM \"MENUx0_1\"==\"&Within\"-@-"
                             "DESABILITARMENU \"MENUx0_0_1\"",
                             w->actionTarget());
    QCOMPARE(item(*w, "MENUx0_3") == nullptr, big);
    w->show();
    QVERIFY(testsupport::waitForExposed(w.get()));
    QMenu* menu = barMenu(*w, 0);
    QSignalSpy shown(menu, &QMenu::aboutToShow);
    menu->popup(w->mapToGlobal(QPoint(10, 10)));
    QVERIFY(opened(shown, 1));
    QCOMPARE(menu->actions().size(), 4);
    QVERIFY(!item(*w, "MENUx0_3")->isEnabled());
    QCOMPARE(item(*w, "MENUx0_1")->text(), QStringLiteral("&Within"));
    QMenu* chapters = item(*w, "MENUx0_0")->menu();
    QVERIFY(chapters);
    menu->hide();
    QSignalSpy chaptersShown(chapters, &QMenu::aboutToShow);
    chapters->popup(w->mapToGlobal(QPoint(10, 10)));
    QVERIFY(opened(chaptersShown, 1));
    QCOMPARE(chapters->actions().size(), 2);
    QVERIFY(item(*w, "MENUx0_0_0")->isEnabled());
    QVERIFY(!item(*w, "MENUx0_0_1")->isEnabled());
    chapters->hide();
    QCOMPARE(messages(dialogs), QStringList{"opened"});
    QVERIFY(dialogs.errors().isEmpty());
}

void TestMenuUpdates::subMenuWithActionByKeyboard_data()
{
    sizes();
}

void TestMenuUpdates::subMenuWithActionByKeyboard()
{
    QFETCH(bool, big);
    Book book;
    DialogRecorder dialogs;
    auto w = makeViewer(book, big);
    w->show();
    w->activateWindow();
    QVERIFY(testsupport::waitForActive(w.get()));

    // Alt+B opens "Book" with its first item, "Chapters", active.
    QMenu* menu = barMenu(*w, 0);
    QSignalSpy menuShown(menu, &QMenu::aboutToShow);
    QTest::keyClick(w.get(), Qt::Key_B, Qt::AltModifier);
    QVERIFY(opened(menuShown, 1));
    QPointer<QMenu> chapters = item(*w, "MENUx0_0")->menu();
    QPointer<QAction> index = item(*w, "MENUx0_1");
    QPointer<QAction> other = item(*w, "MENUx0_2");
    QCOMPARE(menu->activeAction(), chapters->menuAction());

    QSignalSpy chaptersShown(chapters.data(), &QMenu::aboutToShow);
    for (int opening = 1; opening <= 2; ++opening) {
        // Right opens the sub-menu; its action runs, and what it changed
        // changes in place: the sub-menu stays open with its first sub-item
        // active.
        QTest::keyClick(menu, Qt::Key_Right);
        QVERIFY(opened(chaptersShown, opening));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(chapters && chapters->isVisible(), "the sub-menu closed while it opened");
        QVERIFY(menu->isVisible());
        QCOMPARE(messages(dialogs).count("opened"), opening);
        QVERIFY(index && !index->isEnabled());
        QVERIFY(other);
        QCOMPARE(other->text(), QStringLiteral("&Renamed"));
        QCOMPARE(chapters->activeAction(), item(*w, "MENUx0_0_0"));
        if (opening == 1) {
            QTest::keyClick(chapters, Qt::Key_Left); // back to "Book"
            QVERIFY(!chapters->isVisible());
        }
    }

    // Down and Return choose "Two".
    QAction* two = item(*w, "MENUx0_0_1");
    QSignalSpy chosen(two, &QAction::triggered);
    QTest::keyClick(chapters, Qt::Key_Down);
    QTest::keyClick(chapters, Qt::Key_Return);
    QVERIFY(testsupport::waitForCount(chosen, 1, 5000));
    QCOMPARE(messages(dialogs), (QStringList{"opened", "opened", "two"}));
    QVERIFY(dialogs.errors().isEmpty());
}

void TestMenuUpdates::subMenuWithActionByMouse_data()
{
    sizes();
}

void TestMenuUpdates::subMenuWithActionByMouse()
{
    QFETCH(bool, big);
    Book book;
    DialogRecorder dialogs;
    auto w = makeViewer(book, big);
    w->show();
    w->activateWindow();
    QVERIFY(testsupport::waitForActive(w.get()));

    BookMenuBar* bar = w->bookMenuBar();
    QMenu* menu = barMenu(*w, 0);
    QSignalSpy menuShown(menu, &QMenu::aboutToShow);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QVERIFY(opened(menuShown, 1));

    QPointer<QMenu> chapters = item(*w, "MENUx0_0")->menu();
    QSignalSpy chaptersShown(chapters.data(), &QMenu::aboutToShow);
    const QPoint onChapters = menu->actionGeometry(chapters->menuAction()).center();
    QTest::mouseMove(menu, onChapters);
    QTest::mouseClick(menu, Qt::LeftButton, {}, onChapters);
    QVERIFY(opened(chaptersShown, 1));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(chapters && chapters->isVisible(), "the sub-menu closed while it opened");
    QCOMPARE(messages(dialogs), QStringList{"opened"});
    QVERIFY(!item(*w, "MENUx0_1")->isEnabled());

    QAction* one = item(*w, "MENUx0_0_0");
    QSignalSpy chosen(one, &QAction::triggered);
    const QPoint onOne = chapters->actionGeometry(one).center();
    QTest::mouseMove(chapters, onOne);
    QTest::mouseClick(chapters, Qt::LeftButton, {}, onOne);
    QVERIFY(testsupport::waitForCount(chosen, 1, 5000));
    QCOMPARE(messages(dialogs), (QStringList{"opened", "one"}));
    QVERIFY(dialogs.errors().isEmpty());
}

void TestMenuUpdates::commandChangesOnlyItsItem_data()
{
    QTest::addColumn<bool>("big");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");     // the item addressed
    QTest::addColumn<QString>("expected"); // "disabled", "enabled", "gone" or its new text

    for (const bool big : {false, true}) {
        const char* size = big ? "big: " : "small: ";
        auto row = [&](const char* title) -> QTestData& { return QTest::newRow(qPrintable(QString(size) + title)) << big; };
        row("disable item") << "DISABLEMENUITEM \"MENUx0_2\"" << "MENUx0_2" << "disabled";
        row("disable sub-item") << "DISABLEMENUITEM \"MENUx0_0_1\"" << "MENUx0_0_1" << "disabled";
        row("disable item with sub-items") << "DISABLEMENUITEM \"MENUx0_0\"" << "MENUx0_0" << "disabled";
        row("enable again") << "DISABLEMENUITEM \"MENUx0_3\"-@-ENABLEMENUITEM \"MENUx0_3\"" << "MENUx0_3" << "enabled";
        row("disable by name") << "DESABILITARMENU \"MENUx0_0_0\"" << "MENUx0_0_0" << "disabled";
        row("rename item") << "RENAMEMENUITEM \"MENUx0_3\"==\"&Zeta\"" << "MENUx0_3" << "&Zeta";
        row("rename sub-item") << "RENAMEMENUITEM \"MENUx0_0_1\"==\"&Deux\"" << "MENUx0_0_1" << "&Deux";
        row("delete item") << "DELETEMENUITEM \"MENUx0_2\"" << "MENUx0_2" << "gone";
        row("delete sub-item") << "DELETEMENUITEM \"MENUx0_0_0\"" << "MENUx0_0_0" << "gone";
        row("delete item with sub-items") << "DELETEMENUITEM \"MENUx0_0\"" << "MENUx0_0" << "gone";
    }
}

void TestMenuUpdates::commandChangesOnlyItsItem()
{
    QFETCH(bool, big);
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    Book book;
    DialogRecorder dialogs;
    auto w = makeViewer(book, big);
    w->show();
    QVERIFY(testsupport::waitForExposed(w.get()));
    // Open "Book" and "Chapters" so that their actions are made.
    QMenu* menu = barMenu(*w, 0);
    menu->popup(w->mapToGlobal(QPoint(10, 10)));
    QMenu* chapters = item(*w, "MENUx0_0")->menu();
    chapters->popup(w->mapToGlobal(QPoint(200, 10)));
    chapters->hide();
    menu->hide();
    dialogs.shown.clear();

    const auto before = allActions(*w);
    std::map<QString, State> states;
    for (const auto& [key, action] : before)
        states[key] = {action->text(), action->isEnabled()};
    QVERIFY(before.count(name));

    palomith::executeActions(command.toStdString(), w->actionTarget());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Items inside a deleted item go with it.
    const bool inside = expected == "gone" && name == "MENUx0_0";
    for (const auto& [key, action] : before) {
        const bool goes = (key == name && expected == "gone") || (inside && key.startsWith(name + '_'));
        if (goes) {
            QVERIFY2(!action, qPrintable(key));
            QVERIFY(!item(*w, qPrintable(key)));
            continue;
        }
        QVERIFY2(action, qPrintable(key + " was made again"));
        if (!key.startsWith("bar"))
            QCOMPARE(item(*w, qPrintable(key)), action.data());
        if (key == name) {
            if (expected == "disabled" || expected == "enabled")
                QCOMPARE(action->isEnabled(), expected == "enabled");
            else
                QCOMPARE(action->text(), expected);
            continue;
        }
        QCOMPARE(action->text(), states[key].text);
        QCOMPARE(action->isEnabled(), states[key].enabled);
    }
    QVERIFY(dialogs.shown.isEmpty());
}

void TestMenuUpdates::commandsAfterDeletion_data()
{
    sizes();
}

void TestMenuUpdates::commandsAfterDeletion()
{
    QFETCH(bool, big);
    Book book;
    DialogRecorder dialogs;
    auto w = makeViewer(book, big);
    w->show();
    QVERIFY(testsupport::waitForExposed(w.get()));
    QMenu* menu = barMenu(*w, 0);
    menu->popup(w->mapToGlobal(QPoint(10, 10)));
    menu->hide();
    QPointer<QAction> chapters = item(*w, "MENUx0_0");
    QPointer<QAction> other = item(*w, "MENUx0_2");
    QPointer<QAction> last = item(*w, "MENUx0_3");

    // "Index" goes: "Other" and "Last" move up one place and keep their
    // names. Positional commands address the new places, the command by
    // name the name.
    palomith::executeActions("DELETEMENUITEM \"MENUx0_1\"-@-DISABLEMENUITEM \"MENUx0_1\"-@-"
                             "RENAMEMENUITEM \"MENUx0_2\"==\"&Final\"-@-DESABILITARMENU \"MENUx0_3\"-@-"
                             "DESABILITARMENU \"MENUx0_1\"",
                             w->actionTarget());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(menu->actions(), (QList<QAction*>{chapters, other, last}));
    QVERIFY(chapters->isEnabled());
    QVERIFY(!other->isEnabled());
    QCOMPARE(last->text(), QStringLiteral("&Final"));
    QVERIFY(!last->isEnabled());
    QCOMPARE(other->text(), QStringLiteral("&Other"));

    // Deleting past the end is refused as before, and changes nothing.
    QVERIFY_THROWS_EXCEPTION(palomith::IndexError,
                             palomith::executeActions("DELETEMENUITEM \"MENUx0_3\"", w->actionTarget()));
    QCOMPARE(menu->actions(), (QList<QAction*>{chapters, other, last}));

    // "Chapters" goes as well: the remaining two are the first two now.
    palomith::executeActions("DELETEMENUITEM \"MENUx0_0\"-@-ENABLEMENUITEM \"MENUx0_0\"", w->actionTarget());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!chapters);
    QCOMPARE(menu->actions(), (QList<QAction*>{other, last}));
    QVERIFY(other->isEnabled());
    QVERIFY(!last->isEnabled());
    QVERIFY(dialogs.shown.isEmpty());
}

void TestMenuUpdates::itemDeletesItself()
{
    // A sub-menu whose action deletes its own item: the sub-menu goes once
    // its opening is over; an item that deletes itself when chosen goes too.
    Book book;
    DialogRecorder dialogs;
    book.addPage("data/index.htm", "<html><head><title>Livro</title></head><body>x</body></html>");
    std::vector<std::string> lines = testsupport::defaultSettings();
    lines[50] = "1";
    for (const char* l : {"[GERAL]", "MENU_0=&Book", "[MENU]", "ITENS_0=&Gone-@-&Self-@-&Stay", "[SUBMENUS]",
                          "ITENS-|0.0|=&One", "[ACOES]", "MENUx0_0=DELETEMENUITEM \"MENUx0_0\"",
                          "MENUx0_1=DELETEMENUITEM \"MENUx0_0\"-@-MESSAGE \"self\""})
        lines.push_back(l);
    auto w = std::make_unique<StartedWindow>(book.write(lines));
    w->show();
    QVERIFY(testsupport::waitForExposed(w.get()));
    QMenu* menu = barMenu(*w, 0);
    QSignalSpy menuShown(menu, &QMenu::aboutToShow);
    menu->popup(w->mapToGlobal(QPoint(10, 10)));
    QVERIFY(opened(menuShown, 1));
    QPointer<QMenu> gone = item(*w, "MENUx0_0")->menu();
    QPointer<QAction> self = item(*w, "MENUx0_1");
    QPointer<QAction> stay = item(*w, "MENUx0_2");
    QSignalSpy goneShown(gone.data(), &QMenu::aboutToShow);
    QSignalSpy destroyed(gone.data(), &QObject::destroyed);
    gone->popup(w->mapToGlobal(QPoint(200, 10)));
    QVERIFY(opened(goneShown, 1));
    QVERIFY(testsupport::waitForCount(destroyed, 1, 5000));
    QCOMPARE(menu->actions(), (QList<QAction*>{self, stay}));

    // "Self" is first now: its action deletes position 0, itself.
    QSignalSpy selfDestroyed(self.data(), &QObject::destroyed);
    self->trigger();
    QVERIFY(testsupport::waitForCount(selfDestroyed, 1, 5000));
    QCOMPARE(menu->actions(), (QList<QAction*>{stay}));
    QCOMPARE(messages(dialogs), QStringList{"self"});
    QVERIFY(dialogs.errors().isEmpty());
}

void TestMenuUpdates::lastSubItemDeleted()
{
    // An item whose last sub-item is deleted becomes a plain item that runs
    // its action when chosen; the other items stay the same objects.
    Book book;
    DialogRecorder dialogs;
    auto w = makeViewer(book, false);
    QPointer<QAction> index = item(*w, "MENUx0_1");
    palomith::executeActions("DELETEMENUITEM \"MENUx0_0_0\"-@-DELETEMENUITEM \"MENUx0_0_0\"", w->actionTarget());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QAction* chapters = item(*w, "MENUx0_0");
    QVERIFY(chapters);
    QVERIFY(!chapters->menu());
    QCOMPARE(barMenu(*w, 0)->actions().first(), chapters);
    QCOMPARE(chapters->text(), QStringLiteral("&Chapters"));
    QVERIFY(index);
    chapters->trigger();
    QCOMPARE(messages(dialogs), QStringList{"opened"});
    QVERIFY(!index->isEnabled());
    QVERIFY(dialogs.errors().isEmpty());
}

PALOMITH_TEST_MAIN(TestMenuUpdates)
#include "tst_menuupdates.moc"
