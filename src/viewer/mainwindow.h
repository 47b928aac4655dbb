#pragma once
// The viewer's one main window: its components, the state that every
// handler shares, start-up from the settings block and the handlers of the
// tool bar, the web engine and the action language.

#include "core/actions.h"
#include "core/menu.h"
#include "core/settings.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <string>

class AboutBox;
class FormAnimation;
class Gauge;
class GradientCaption;
class InputFilter;
class QAction;
class QLabel;
class QMenuBar;
class QStatusBar;
class QToolBar;
class WebBrowser;

class Tform_apresentacao : public QMainWindow, public palomith::ActionTarget {
    Q_OBJECT
public:
    // The state fields, as start-up fills them. Texts are 8-bit book texts.
    struct Fields {
        bool scrollbar_colors_on = false;
        bool print_with_dialog = false;
        bool body_border_on = false;
        bool block_right_click = false;
        std::array<std::string, 7> scrollbar_colors; // settings lines 25 to 31
        std::string body_border_style;
        std::string body_border_color;
        std::string alt_home_on;
        std::string about_name_size;
        std::string msg_index_missing;
        std::string startup_actions;
        std::string last_url;
        std::string about_title;
        std::string about_app_name;
        std::string about_version;
        std::string about_description;
        std::string about_link;
        std::string about_email;
        std::string about_copyright;
        std::string menu_file_stem;
        bool block_ctrl_c = false;
        bool block_ctrl_p = false;
        bool block_ctrl_a = false;
        std::string index_path;
        std::string alt_home_path;
    };

    // `executablePath` is the file whose settings block is read: the running
    // program itself in production, a fixture in tests.
    explicit Tform_apresentacao(const QString& executablePath, QWidget* parent = nullptr);
    ~Tform_apresentacao() override;

    const Fields& fields() const { return m_fields; }

    // Start-up asked the program to end (missing index page, or the start-up
    // actions closed the window): the window must not be shown.
    bool terminationRequested() const { return m_terminationRequested; }

    // The folder that holds the executable, with a trailing separator.
    QString bookFolder() const;
    // The menu file's full path: the temporary folder, the stem and ".dmt".
    QString menuFilePath() const;

    // Handlers with the names the book format's documentation gives them.
    void FormCreate();
    void ApplySettings();
    void ApplyTitleFont();
    void CenterOnScreen();
    void BuildMenu();
    // Runs the action of the chosen menu item, read afresh from the menu file.
    void MenuItemClick(const QString& itemName);

    void b_homeClick();
    void b_voltaClick();
    void b_proximoClick();
    void b_refreshClick();
    void b_stopClick();
    void bot_selectallClick();
    void botao_copiarClick();
    void bt_imprimirClick();
    void bt_sairClick();
    void b_aboutClick();

    void WebBeforeNavigate2(const QUrl& url, bool isMainFrame, bool* cancel);
    void WebDocumentComplete(const QUrl& url);
    void WebTitleChange(const QString& text);
    void WebProgressChange(int progress, int progressMax);
    void WebCommandStateChange(int command, bool enable);

    // palomith::ActionTarget
    void showMessage(const std::string& title, const std::string& text) override;
    void setApplicationTitle(const std::string& title) override;
    void closeMainWindow() override;
    void maximizeWindow() override;
    void minimizeApplication() override;
    void navigate(const std::string& bookRelativePath) override;
    std::string indexPath() const override;
    void disableMenuByName(const std::string& name) override;
    void clickButton(Button button) override;
    bool isButtonEnabled(Button button) const override;
    void setButtonEnabled(Button button, bool enabled) override;
    bool isBarVisible(Bar bar) const override;
    void setBarVisible(Bar bar, bool visible) override;
    void webStop() override;
    void webPrintPreview() override;
    void webPageSetup() override;
    void setMenuItemEnabled(const std::vector<int>& position, bool enabled) override;
    void renameMenuItem(const std::vector<int>& position, const std::string& caption) override;
    void deleteMenuItem(const std::vector<int>& position) override;
    void openWebLink(const std::string& address) override;
    void sendEmail(const std::string& address) override;
    void executeOrOpenFile(const std::string& file, const std::string& parameters) override;
    std::string executableFolder() const override;
    std::string windowsFolder() const override;
    std::string systemFolder() const override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createComponents();
    void syncMenuBar();
    QAction* addButton(const char* name, int picture, const QString& hint, void (Tform_apresentacao::*handler)());
    QAction* buttonAction(Button button) const;
    void requestTermination();
    void writeMenuFile();
    void removeMenuFile();
    void navigateBookPath(const std::string& bookRelativePath);
    // Whether the page shown in the main frame is a file of the book.
    bool showsBookPage() const;
    void setWindowStateFromLine3();
    const std::string& line(int n) const;
    bool boolLine(int n) const;
    int intLine(int n) const;

    QString m_executablePath;
    Fields m_fields;
    std::unique_ptr<palomith::SettingsText> settings_lines;
    bool m_terminationRequested = false;
    std::unique_ptr<palomith::MenuBar> m_menuModel;

public:
    // Components, owned by the window and named as in the form's design.
    QToolBar* toolbar = nullptr;
    WebBrowser* Web = nullptr;
    QStatusBar* barra_estado = nullptr;
    Gauge* progresso = nullptr;
    QLabel* statusTitle = nullptr; // status panel 1
    AboutBox* Sobre = nullptr;
    GradientCaption* gradiente = nullptr;
    FormAnimation* animacao_form = nullptr;
    InputFilter* EventosAplicacao = nullptr;
    QMenuBar* Menu_Normal = nullptr;

    QAction* b_home = nullptr;
    QAction* sep1 = nullptr;
    QAction* b_volta = nullptr;
    QAction* b_proximo = nullptr;
    QAction* b_refresh = nullptr;
    QAction* b_stop = nullptr;
    QAction* bot_selectall = nullptr;
    QAction* botao_copiar = nullptr;
    QAction* bt_imprimir = nullptr;
    QAction* bt_sair = nullptr;
    QAction* sep2 = nullptr;
    QAction* b_about = nullptr;
};

// Page styling, on the top-level document of the view.
void ResetBodyBorder(WebBrowser* web);
void SetBodyBorderStyle(WebBrowser* web, const std::string& style);
void SetBodyBorderColor(WebBrowser* web, const std::string& colour);
void SetScrollbarColors(WebBrowser* web, const std::array<std::string, 7>& colours);

// The one main window, set as soon as its construction begins.
extern Tform_apresentacao* form_apresentacao;
