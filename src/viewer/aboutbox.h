#pragma once
// The viewer's about box: caption, application name in its own size,
// version, copyright, description lines, a web link and an e-mail address,
// with the standard information icon and an OK button. The link and the
// address open in the system's browser and mail program through the Shell.

#include <QDialog>
#include <QStringList>
#include <QUrl>

class QDialogButtonBox;
class QLabel;
class QVBoxLayout;

class AboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent = nullptr);

    void setCaptionTitle(const QString& title);
    QString captionTitle() const { return windowTitle(); }

    // Empty (the default) shows no copyright line.
    void setCopyright(const QString& copyright);
    QString copyright() const { return m_copyright; }

    // Point size of the application name; 0 or less keeps the dialog's own.
    void setAppNameSize(int points);
    int appNameSize() const { return m_appNameSize; }

    void setAppName(const QString& name);
    QString appName() const { return m_appName; }

    void setVersion(const QString& version);
    QString version() const { return m_version; }

    // Lines separated by CR LF (a final line break adds no empty line).
    void setDescription(const QString& description);
    QString description() const { return m_description; }
    QStringList descriptionLines() const { return m_descriptionLines; }

    void setLink(const QString& link);
    QString link() const { return m_link; }

    void setEmail(const QString& address);
    QString email() const { return m_email; }

    // What a click on the link and on the address opens.
    QUrl linkUrl() const;
    QUrl emailUrl() const;

    // Adds the icon and the OK button at the first showing.
    void setVisible(bool visible) override;

private:
    void openLink();
    void openEmail();

    QString m_copyright;
    int m_appNameSize = 0;
    QString m_appName;
    QString m_version;
    QString m_description;
    QStringList m_descriptionLines;
    QString m_link;
    QString m_email;

    QVBoxLayout* m_layout;
    QLabel* m_icon;
    QDialogButtonBox* m_buttons = nullptr; // made at the first showing
    QLabel* m_appNameLabel;
    QLabel* m_versionLabel;
    QLabel* m_copyrightLabel;
    QLabel* m_descriptionLabel;
    QLabel* m_linkLabel;
    QLabel* m_emailLabel;
};
