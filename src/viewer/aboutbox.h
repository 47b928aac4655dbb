#pragma once
// The viewer's about box: caption, application name in its own size,
// version, copyright, description lines, a web link and an e-mail address,
// with the standard information icon and an OK button. The link and the
// address open in the system's browser and mail program through the Shell.

#include <QDialog>
#include <QStringList>
#include <QUrl>

class QLabel;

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

    void setAppname(const QString& name);
    QString appname() const { return m_appname; }

    void setVersion(const QString& version);
    QString version() const { return m_version; }

    // Lines separated by CR LF (a final line break adds no empty line).
    void setDescription(const QString& description);
    QString description() const { return m_description; }
    QStringList descriptionLines() const { return m_descriptionLines; }

    void setJump(const QString& link);
    QString jump() const { return m_jump; }

    void setEMail(const QString& address);
    QString eMail() const { return m_email; }

    // What a click on the link and on the address opens.
    QUrl jumpUrl() const;
    QUrl eMailUrl() const;

private:
    void openJump();
    void openEMail();

    QString m_copyright;
    int m_appNameSize = 0;
    QString m_appname;
    QString m_version;
    QString m_description;
    QStringList m_descriptionLines;
    QString m_jump;
    QString m_email;

    QLabel* m_appnameLabel;
    QLabel* m_versionLabel;
    QLabel* m_copyrightLabel;
    QLabel* m_descriptionLabel;
    QLabel* m_linkLabel;
    QLabel* m_emailLabel;
};
