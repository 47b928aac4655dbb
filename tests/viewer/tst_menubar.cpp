// The book's own menu bar: built from the menu definition after the numbered
// settings lines, its items named for the menu commands, access keys and
// separators as a desktop menu shows them, and item actions read from the
// menu file at each click.

#include "testsupport.h"
#include "core/access_keys.h"
#include "viewer/booktext.h"
#include "viewer/bookmenubar.h"

#include "viewer/bookwindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStatusBar>
#include <QTest>

#include <functional>
#include <memory>

using testsupport::Book;
using testsupport::Button;
using testsupport::StartedWindow;
using testsupport::DialogRecorder;

namespace {

// The menu definition of a typical book.
const std::vector<std::string> kExampleMenu = {
    "[GERAL]",
    "MENU_0=&Book",
    "MENU_1=&Help",
    "[MENU]",
    "ITENS_0=Start page-@-Go to-@---@-Print-@-Close",
    "ITENS_1=About",
    "[SUBMENUS]",
    "ITENS-|0.1|=Previous page-@-Next page",
    "[ACOES]",
    "MENUx0_0=WEBHOME()",
    "MENUx0_1_0=WEBBACK()",
    "MENUx0_1_1=WEBNEXT()",
    "MENUx0_3=WEBPRINTPAGE()",
    "MENUx0_4=APPLICATIONEXIT()",
    "MENUx1_0=SHOWSTATUSBAR()-@-SHOWFORMABOUT()",
};

std::unique_ptr<StartedWindow> makeViewer(Book& book, const std::vector<std::string>& definition,
                                               bool menuBarOn = true)
{
    // The page is added only when missing, so a test may write its own index page first and keep
    // it.
    if (!QFile::exists(book.pagePath("data/index.htm")))
        book.addPage("data/index.htm", "<html><head><title>Livro</title></head><body>x</body></html>");
    // The menu definition is appended after the numbered settings lines; lines[50] is the switch
    // that menuBarOn sets, and menuBarOff shows that "0" leaves the bar without menus.
    std::vector<std::string> lines = testsupport::defaultSettings();
    lines[50] = menuBarOn ? "1" : "0";
    lines.insert(lines.end(), definition.begin(), definition.end());
    return std::make_unique<StartedWindow>(book.write(lines));
}

// The action named `name` among the bar's current items.
QAction* item(const StartedWindow& w, const QString& name)
{
    // A std::function lets the lambda call itself, which a plain lambda cannot do. The search is
    // depth-first in bar order, so sub-items and separators are found too; it returns the first
    // action with that object name, or nullptr when none has it, and tests rely on that nullptr
    // after a deletion.
    std::function<QAction*(const QList<QAction*>&)> find = [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* a : actions) {
            if (a->objectName() == name)
                return a;
            if (a->menu()) {
                if (QAction* found = find(a->menu()->actions()))
                    return found;
            }
        }
        return nullptr;
    };
    return find(w.bookMenuBar()->actions());
}

// Strips access-key marks but keeps a doubled ampersand as one literal "&". For example, "Tom &&
// &Jerry" first becomes "Tom \x1 &Jerry", then "Tom \x1 Jerry", then "Tom & Jerry".
QString plain(QString caption)
{
    caption.replace(QLatin1String("&&"), QString(QChar(0x1)));
    caption.remove(QLatin1Char('&'));
    caption.replace(QChar(0x1), QLatin1Char('&'));
    return caption;
}

// The bar as text: menus separated by "|", each "caption[items]", items
// "name:caption" with sub-items in braces; access-key marks left out.
QString dump(const QList<QAction*>& actions, bool top)
{
    QStringList parts;
    for (QAction* a : actions) {
        // Top-level menus show only their caption, while nested items show "objectName:caption"
        // and separators show "-". For example, the example menu dumps to "Book[MENUx0_0:Start
        // page,...]|Help[MENUx1_0:About]".
        QString part = top ? plain(a->text()) : a->objectName() + ':' + (a->isSeparator() ? "-" : plain(a->text()));
        if (a->menu()) {
            const QString inner = dump(a->menu()->actions(), false);
            // Square brackets hold a menu's items and braces hold sub-items, so the nesting depth
            // can be seen in the expected strings.
            part += top ? '[' + inner + ']' : '{' + inner + '}';
        }
        parts << part;
    }
    return parts.join(top ? "|" : ",");
}

QString dump(const StartedWindow& w)
{
    return dump(w.bookMenuBar()->actions(), true);
}

// The access key of a shown caption (upper case), or a null character.
QChar accessKey(const QString& caption)
{
    // The caption is converted to the book's byte string for the core accessKey call, which gives
    // 0 when it finds no key; that 0 maps to a null QChar, which accessKeys() treats as a failure.
    const char key = palomith::accessKey(toBook(caption));
    return key ? fromBook(std::string(1, key)).at(0) : QChar();
}

int messages(const DialogRecorder& d)
{
    // Counts only Message dialogs recorded so far, so About or error dialogs do not change the
    // totals that tests compare before and after a click.
    return static_cast<int>(d.ofKind(Dialogs::Kind::Message).size());
}

} // namespace

// Each slot ending in _data fills the table that QTest feeds row by row to the slot of the same
// name without the suffix.
class TestMenuBar : public QObject {
    Q_OBJECT
private slots:
    void exampleBar();
    void exampleBarByKeyboardAndMouse();
    void structure_data();
    void structure();
    void accessKeys_data();
    void accessKeys();
    void superfluousSeparatorsAreHidden();
    void actionsAreReadAtEachClick();
    void itemWithSubItemsRunsItsActionWhenOpened();
    void disabledItemRunsNothing();
    void renamedItemKeepsItsAction();
    void longValuesAreCut_data();
    void longValuesAreCut();
    void menuBarOff();
};

void TestMenuBar::exampleBar()
{
    Book book;
    DialogRecorder dialogs;
    auto w = makeViewer(book, kExampleMenu);
    QVERIFY(dialogs.shown.isEmpty());
    // Each item is named by its menu and its position, and sub-items extend the parent's name. The
    // separator still takes a name, MENUx0_2, which keeps the later positions, such as Print at 3,
    // lined up with the [ACOES] keys.
    QCOMPARE(dump(*w), QStringLiteral("Book[MENUx0_0:Start page,MENUx0_1:Go to{MENUx0_1_0:Previous page,"
                                      "MENUx0_1_1:Next page},MENUx0_2:-,MENUx0_3:Print,MENUx0_4:Close]|"
                                      "Help[MENUx1_0:About]"));
    const QList<QAction*> menus = w->bookMenuBar()->actions();
    // The raw text keeps the access-key mark that dump() strips.
    QCOMPARE(menus[0]->text(), QStringLiteral("&Book"));
    QCOMPARE(menus[1]->text(), QStringLiteral("&Help"));
    QVERIFY(item(*w, "MENUx0_2")->isSeparator());
    QVERIFY(item(*w, "MENUx0_1")->menu());

    w->show();
    QVERIFY(testsupport::waitForExposed(w.get()));
    QVERIFY(w->bookMenuBar()->isVisible());
    // The status bar is hidden first so that SHOWSTATUSBAR can be seen to act. MENUx1_0 holds two
    // commands joined by -@-, and both run on one trigger.
    w->statusBar()->hide();
    item(*w, "MENUx1_0")->trigger();
    QVERIFY(!w->statusBar()->isHidden());
    QCOMPARE(dialogs.ofKind(Dialogs::Kind::About).size(), 1);

    item(*w, "MENUx0_4")->trigger();
    // Close hides the window; afterwards the menu file is gone.
    QVERIFY(testsupport::waitForEvent(w.get(), QEvent::Hide, [&] { return !w->isVisible(); }));
    QVERIFY(!QFile::exists(w->menuFilePath()));
    QVERIFY(dialogs.errors().isEmpty());
}

void TestMenuBar::exampleBarByKeyboardAndMouse()
{
    Book book;
    DialogRecorder dialogs;
    auto w = makeViewer(book, kExampleMenu);
    w->show();
    w->activateWindow();
    QVERIFY(testsupport::waitForActive(w.get()));

    // Alt+H opens Help; A chooses About.
    w->statusBar()->hide();
    // H is the key marked in "&Help", so Alt+H opens that menu; A is About's own key even though
    // its caption has no mark.
    QTest::keyClick(w.get(), Qt::Key_H, Qt::AltModifier);
    QMenu* help = w->bookMenuBar()->actions()[1]->menu();
    QVERIFY(testsupport::waitForEvent(help, QEvent::Show, [&] { return help->isVisible(); }));
    QTest::keyClick(help, Qt::Key_A);
    QCOMPARE(dialogs.ofKind(Dialogs::Kind::About).size(), 1); // chosen at once
    QVERIFY(!w->statusBar()->isHidden());

    // A click on Help, then on About.
    w->statusBar()->hide();
    QAction* helpAction = w->bookMenuBar()->actions()[1];
    // The click lands at the centre of the menu's title as the bar lays it out.
    QTest::mouseClick(w->bookMenuBar(), Qt::LeftButton, {}, w->bookMenuBar()->actionGeometry(helpAction).center());
    QVERIFY(testsupport::waitForEvent(help, QEvent::Show, [&] { return help->isVisible(); }));
    QAction* about = item(*w, "MENUx1_0");
    QTest::mouseClick(help, Qt::LeftButton, {}, help->actionGeometry(about).center());
    QCOMPARE(dialogs.ofKind(Dialogs::Kind::About).size(), 2);
    QVERIFY(!w->statusBar()->isHidden());
    QVERIFY(dialogs.errors().isEmpty());
}

void TestMenuBar::structure_data()
{
    QTest::addColumn<QStringList>("definition");
    QTest::addColumn<QString>("bar");

    // A key other than MENU_n in [GERAL] still makes a menu, here an untitled third one, and
    // ITENS_2 fills it.
    QTest::newRow("every GERAL key is a menu")
        << QStringList{"[GERAL]", "MENU_0=Um", "MENU_1=Dois", "OUTRO=x", "[MENU]", "ITENS_2=C"}
        << "Um[]|Dois[]|[MENUx2_0:C]";
    // With MENU_2 after OUTRO, four menus are expected, with the untitled one last.
    QTest::newRow("MENU_2 after another key")
        << QStringList{"[GERAL]", "MENU_0=Um", "MENU_1=Dois", "OUTRO=x", "MENU_2=Tres"} << "Um[]|Dois[]|Tres[]|[]";
    // Without MENU_0, the single other key still gives one untitled menu, which takes ITENS_0.
    QTest::newRow("no MENU_0") << QStringList{"[GERAL]", "A=1", "[MENU]", "ITENS_0=X"} << "[MENUx0_0:X]";
    // An empty piece gives an item with an empty caption, not a separator; only "-" makes a
    // separator.
    QTest::newRow("empty piece in the middle")
        << QStringList{"[GERAL]", "MENU_0=M", "[MENU]", "ITENS_0=A-@--@-B"} << "M[MENUx0_0:A,MENUx0_1:,MENUx0_2:B]";
    // A trailing -@- leaves no empty last item, but a leading one does give an empty first item,
    // as the next row shows.
    QTest::newRow("separator at the end")
        << QStringList{"[GERAL]", "MENU_0=M", "[MENU]", "ITENS_0=A-@-B-@-"} << "M[MENUx0_0:A,MENUx0_1:B]";
    QTest::newRow("separator at the start")
        << QStringList{"[GERAL]", "MENU_0=M", "[MENU]", "ITENS_0=-@-A"} << "M[MENUx0_0:,MENUx0_1:A]";
    QTest::newRow("pieces are not trimmed")
        << QStringList{"[GERAL]", "MENU_0=M", "[MENU]", "ITENS_0=A -@- B"} << "M[MENUx0_0:A ,MENUx0_1: B]";
    QTest::newRow("sub-items")
        << QStringList{"[GERAL]", "MENU_0=M", "[MENU]", "ITENS_0=A-@-B", "[SUBMENUS]", "ITENS-|0.1|=x-@--@-y"}
        << "M[MENUx0_0:A,MENUx0_1:B{MENUx0_1_0:x,MENUx0_1_1:,MENUx0_1_2:y}]";
    QTest::newRow("small letters")
        << QStringList{"[geral]", "menu_0=M", "[menu]", "itens_0=A-@-B", "[submenus]", "itens-|0.0|=s"}
        << "M[MENUx0_0:A{MENUx0_0_0:s},MENUx0_1:B]";
    QTest::newRow("quoted values")
        << QStringList{"[GERAL]", "MENU_0=\"M\"", "[MENU]", "ITENS_0='A-@-B'"} << "M[MENUx0_0:A,MENUx0_1:B]";
    // Without a [GERAL] section there are no menus at all, and the bar dumps to an empty string.
    QTest::newRow("no GERAL section") << QStringList{"[MENU]", "ITENS_0=A"} << "";
    QTest::newRow("Windows-1252 captions")
        << QStringList{"[GERAL]", "MENU_0=Opções", "[MENU]", "ITENS_0=Página"} << "Opções[MENUx0_0:Página]";
}

void TestMenuBar::structure()
{
    QFETCH(QStringList, definition);
    QFETCH(QString, bar);
    std::vector<std::string> lines;
    for (const QString& l : definition)
        lines.push_back(l.toLatin1().toStdString());
    Book book;
    DialogRecorder dialogs;
    auto w = makeViewer(book, lines);
    QCOMPARE(dump(*w), bar);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestMenuBar::accessKeys_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<QStringList>("kept"); // captions whose own key must stay

    QTest::newRow("none given") << "Abrir-@-Arquivo-@-Ajuda" << QStringList{};
    // All three captions ask for S, but only the first keeps its own mark; the others must get
    // other keys that are unique in the menu.
    QTest::newRow("shared key") << "&Sair-@-&Salvar-@-&Sobre" << QStringList{"&Sair"};
    QTest::newRow("mixed") << "Sair-@-&Salvar-@-Sobre-@---@-&Imprimir" << QStringList{"&Salvar", "&Imprimir"};
    // "&&" is a literal ampersand, not a key mark, so only "&Tom" claims T.
    QTest::newRow("literal ampersand") << "Tom && Jerry-@-&Tom" << QStringList{"&Tom"};
    QTest::newRow("key in the middle") << "Sa&ir-@-Sair" << QStringList{"Sa&ir"};
}

void TestMenuBar::accessKeys()
{
    QFETCH(QString, items);
    QFETCH(QStringList, kept);
    Book book;
    DialogRecorder dialogs;
    auto w = makeViewer(book, {"[GERAL]", "MENU_0=M", "[MENU]", "ITENS_0=" + items.toStdString()});
    // The captions are split the same way as the menu file, so index i of given matches action i;
    // "-" pieces are separators.
    const QStringList given = items.split("-@-");
    const QList<QAction*> actions = w->bookMenuBar()->actions()[0]->menu()->actions();
    QCOMPARE(actions.size(), given.size());
    QSet<QChar> keys;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QAction* a = actions[i];
        if (given[i] == "-") {
            QVERIFY(a->isSeparator());
            continue;
        }
        // Every item has one key of its own, and shows its own text.
        const QChar key = accessKey(a->text());
        QVERIFY2(!key.isNull(), qPrintable(a->text()));
        // Each key may appear once across the whole menu, and separators are skipped.
        QVERIFY2(!keys.contains(key), qPrintable(a->text()));
        keys.insert(key);
        // Only the marks may differ; the visible text must match what the book gave.
        QCOMPARE(plain(a->text()), plain(given[i]));
        if (kept.contains(given[i]))
            QCOMPARE(a->text(), given[i]);
    }
}

void TestMenuBar::superfluousSeparatorsAreHidden()
{
    Book book;
    DialogRecorder dialogs;
    // Each list splits into "-", item, "-", "-", item, "-": six actions with separators at 0, 2, 3
    // and 5. The sub-list 0.1 belongs to "A", which is item 1.
    auto w = makeViewer(book, {"[GERAL]", "MENU_0=M", "[MENU]", "ITENS_0=--@-A-@---@---@-B-@--", "[SUBMENUS]",
                               "ITENS-|0.1|=--@-x-@---@---@-y-@--"});
    w->show();
    QVERIFY(testsupport::waitForExposed(w.get()));
    QMenu* menu = w->bookMenuBar()->actions()[0]->menu();
    QMenu* sub = item(*w, "MENUx0_1")->menu();
    QVERIFY(sub);
    for (QMenu* m : {menu, sub}) {
        // The menu is shown first because actionGeometry is only laid out for a visible menu.
        m->popup(w->mapToGlobal(QPoint(10, 10)));
        QVERIFY(testsupport::waitForEvent(m, QEvent::Show, [&] { return m->isVisible(); }));
        const QList<QAction*> a = m->actions();
        QCOMPARE(a.size(), 6);
        for (int i : {0, 2, 3, 5})
            QVERIFY(a[i]->isSeparator());
        // Leading, doubled and trailing separators take no room; the one
        // between two items does.
        QVERIFY(m->actionGeometry(a[0]).isEmpty());
        QVERIFY(!m->actionGeometry(a[2]).isEmpty());
        QVERIFY(m->actionGeometry(a[3]).isEmpty());
        QVERIFY(m->actionGeometry(a[5]).isEmpty());
        m->hide();
    }
}

void TestMenuBar::actionsAreReadAtEachClick()
{
    Book book;
    DialogRecorder dialogs;
    // MENUx0_1 holds only spaces and MENUx0_2 has no key, so of the three items only the first
    // shows a message.
    auto w = makeViewer(book, {"[GERAL]", "MENU_0=M", "[MENU]", "ITENS_0=A-@-B-@-C", "[ACOES]",
                               "MENUx0_0=MESSAGE \"um\"==\"1\"", "MENUx0_1=   "});
    const QString before = dump(*w);
    item(*w, "MENUx0_0")->trigger();
    item(*w, "MENUx0_1")->trigger();
    item(*w, "MENUx0_2")->trigger();
    QCOMPARE(messages(dialogs), 1);
    QCOMPARE(dialogs.shown.last().caption, QStringLiteral("um"));

    // A changed file is read at the next click; items that had no action
    // when the bar was built stay without.
    QFile file(w->menuFilePath());
    QVERIFY(file.exists());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The rewritten key is in lower case and the lines end in CRLF, and MENUx0_0 still matches.
    file.write("[ACOES]\r\nmenux0_0=MESSAGE \"dois\"==\"2\"\r\nMENUx0_1=MESSAGE \"x\"\r\nMENUx0_2=MESSAGE \"y\"\r\n");
    file.close();
    item(*w, "MENUx0_0")->trigger();
    item(*w, "MENUx0_1")->trigger();
    item(*w, "MENUx0_2")->trigger();
    // Only MENUx0_0 adds a message, because the other two had no action when the bar was built,
    // even though the file now gives them one.
    QCOMPARE(messages(dialogs), 2);
    QCOMPARE(dialogs.shown.last().caption, QStringLiteral("dois"));

    // Without the file the items do nothing, and the bar stays as it was.
    QVERIFY(QFile::remove(w->menuFilePath()));
    item(*w, "MENUx0_0")->trigger();
    QCOMPARE(messages(dialogs), 2);
    QCOMPARE(dump(*w), before);
    QVERIFY(dialogs.errors().isEmpty());
}

void TestMenuBar::itemWithSubItemsRunsItsActionWhenOpened()
{
    Book book;
    DialogRecorder dialogs;
    auto w = makeViewer(book, {"[GERAL]", "MENU_0=M", "[MENU]", "ITENS_0=A-@-Ir", "[SUBMENUS]", "ITENS-|0.1|=x",
                               "[ACOES]", "MENUx0_1=MESSAGE \"abriu\"==\"\""});
    w->show();
    QVERIFY(testsupport::waitForExposed(w.get()));
    // The sub-menu is opened twice, and each opening runs MENUx0_1's action once more.
    for (int opened = 1; opened <= 2; ++opened) {
        QMenu* sub = item(*w, "MENUx0_1")->menu();
        sub->popup(w->mapToGlobal(QPoint(20, 20)));
        QVERIFY(testsupport::waitForEvent(sub, QEvent::Show, [&] { return sub->isVisible(); }));
        QCOMPARE(messages(dialogs), opened);
        sub->hide();
    }
    QCOMPARE(dialogs.shown.last().caption, QStringLiteral("abriu"));

    // A disabled item opens nothing and runs nothing.
    palomith::executeActions("DISABLEMENUITEM \"MENUx0_1\"", w->actionTarget());
    QVERIFY(!item(*w, "MENUx0_1")->isEnabled());
    QMenu* sub = item(*w, "MENUx0_1")->menu();
    sub->popup(w->mapToGlobal(QPoint(20, 20)));
    QVERIFY(testsupport::waitForEvent(sub, QEvent::Show, [&] { return sub->isVisible(); }));
    sub->hide();
    QCOMPARE(messages(dialogs), 2);
}

void TestMenuBar::disabledItemRunsNothing()
{
    Book book;
    DialogRecorder dialogs;
    auto w = makeViewer(book, {"[GERAL]", "MENU_0=M", "[MENU]", "ITENS_0=A-@-B", "[SUBMENUS]", "ITENS-|0.1|=s",
                               "[ACOES]", "MENUx0_0=MESSAGE \"a\"", "MENUx0_1_0=MESSAGE \"s\""});
    struct Case {
        const char* name;
        const char* address;
    };
    // Both a plain item and a sub-item are checked, and in these cases the name and the command
    // address are the same string.
    for (const Case c : {Case{"MENUx0_0", "MENUx0_0"}, Case{"MENUx0_1_0", "MENUx0_1_0"}}) {
        const int before = messages(dialogs);
        palomith::executeActions(std::string("DISABLEMENUITEM \"") + c.address + "\"", w->actionTarget());
        QAction* a = item(*w, c.name);
        QVERIFY(!a->isEnabled());
        a->trigger();
        QCOMPARE(messages(dialogs), before);

        // Enabling the item again restores its action at the next trigger.
        palomith::executeActions(std::string("ENABLEMENUITEM \"") + c.address + "\"", w->actionTarget());
        item(*w, c.name)->trigger();
        QCOMPARE(messages(dialogs), before + 1);
    }
    QVERIFY(dialogs.errors().isEmpty());
}

void TestMenuBar::renamedItemKeepsItsAction()
{
    Book book;
    DialogRecorder dialogs;
    auto w = makeViewer(book, {"[GERAL]", "MENU_0=M", "[MENU]", "ITENS_0=A-@-B", "[ACOES]",
                               "MENUx0_0=MESSAGE \"a\"", "MENUx0_1=MESSAGE \"b\""});
    // "==" separates the command's arguments. The new caption keeps its access-key mark, and the
    // action is still found by the unchanged object name.
    palomith::executeActions("RENAMEMENUITEM \"MENUx0_0\"==\"&Outro\"", w->actionTarget());
    QAction* renamed = item(*w, "MENUx0_0");
    QCOMPARE(renamed->text(), QStringLiteral("&Outro"));
    renamed->trigger();
    QCOMPARE(messages(dialogs), 1);
    QCOMPARE(dialogs.shown.last().caption, QStringLiteral("a"));

    // After a deletion the names stay with their items.
    palomith::executeActions("DELETEMENUITEM \"MENUx0_0\"", w->actionTarget());
    QVERIFY(!item(*w, "MENUx0_0"));
    item(*w, "MENUx0_1")->trigger();
    QCOMPARE(dialogs.shown.last().caption, QStringLiteral("b"));
    QVERIFY(dialogs.errors().isEmpty());
}

void TestMenuBar::longValuesAreCut_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("seen");
    QTest::newRow("2046") << 2046 << true;
    QTest::newRow("2047") << 2047 << true;
    QTest::newRow("2048") << 2048 << false;
    QTest::newRow("3000") << 3000 << false;
}

void TestMenuBar::longValuesAreCut()
{
    QFETCH(int, length);
    QFETCH(bool, seen);
    // An action and a caption list of `length` characters whose last part
    // is whole only when nothing is cut.
    const std::string command = "HIDESTATUSBAR()";
    // The action string is length characters long: (length − 15 − 3) x's, then "-@-", then the
    // 15-character command. At 2047 that gives 2029 + 3 + 15 = 2047; at 2048 a cut removes part of
    // the command.
    const std::string action = std::string(static_cast<std::size_t>(length) - command.size() - 3, 'x') + "-@-" + command;
    // The caption list is (length − 4) x's followed by "-@-B"; B survives only when nothing is
    // cut.
    const std::string items = std::string(static_cast<std::size_t>(length) - 4, 'x') + "-@-B";
    Book book;
    DialogRecorder dialogs;
    auto w = makeViewer(book, {"[GERAL]", "MENU_0=M", "[MENU]", "ITENS_0=" + items, "[ACOES]", "MENUx0_0=" + action});
    QMenu* menu = w->bookMenuBar()->actions()[0]->menu();
    // Rows up to 2047 must keep both items, and rows from 2048 on only the first.
    QCOMPARE(menu->actions().size(), seen ? 2 : 1);
    QCOMPARE(menu->actions().size() > 1 && plain(menu->actions()[1]->text()) == "B", seen);

    item(*w, "MENUx0_0")->trigger();
    // HIDESTATUSBAR runs only when the action string was not cut, and the run of x's before it
    // shows no dialog in either case.
    QCOMPARE(w->statusBar()->isHidden(), seen);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestMenuBar::menuBarOff()
{
    Book book;
    DialogRecorder dialogs;
    auto w = makeViewer(book, kExampleMenu, false);
    // With the bar switched off the bar has no menus, and no menu file is written.
    QVERIFY(w->bookMenuBar()->actions().isEmpty());
    QVERIFY(!QFile::exists(w->menuFilePath()));
    QVERIFY(dialogs.shown.isEmpty());
}

PALOMITH_TEST_MAIN(TestMenuBar)
#include "tst_menubar.moc"
