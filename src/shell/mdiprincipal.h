#pragma once

#include "common/windowregistry.h"

#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QVariant>

class QLabel;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;

namespace talvora {

class ToolbarPadrao;
class SidePane;

// The child area: white, with the wallpaper at its top left corner, never stretched or repeated.
class WallpaperArea : public QMdiArea
{
    Q_OBJECT

public:
    explicit WallpaperArea(QWidget *parent = nullptr);
    void setWallpaper(const QImage &picture);
    // The picture in `path`, read when it is first drawn (or asked for): the main window is built hidden
    // before the login, which should not wait for a picture nobody sees yet. A file that then cannot be
    // read gives the built-in picture.
    void setWallpaperFile(const QString &path);
    QImage wallpaper() const;
    bool wallpaperDecoded() const { return m_pendingFile.isEmpty(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    mutable QImage m_picture;
    mutable QString m_pendingFile;
};

// The one main window of the run: every other window of a session is a child window of it.
class MDIPrincipal : public QMainWindow, public MainWindow
{
    Q_OBJECT

public:
    explicit MDIPrincipal(QWidget *parent = nullptr);
    ~MDIPrincipal() override;

    static constexpr int PanelCount = 13;
    QLabel *panel(int number) const;  // 1 to 13, as the status bar numbers them
    QString panelText(int number) const;

    QMdiArea *mdiArea() const { return m_area; }
    ToolbarPadrao *toolbarPadrao() const { return m_toolbar; }
    // Where the wallpaper came from: "" for the built-in picture, else the configured file.
    QString wallpaperSource() const { return m_wallpaperSource; }
    bool insertMode() const { return m_insert; }

    // Asks the desktop to open a document or a web address; every failure is ignored.
    void FileExecutor(qint32 ownerWindow, const QString &path, const QString &verb, const QVariant &unused1 = {},
                      const QVariant &unused2 = {});
    // Opens the maker's contact page.
    void Suporte();
    // Its address, a setting of this installation; "" when not set.
    static QString contactPageAddress();

    // The window menu.
    void tileVertically();    // side by side
    void tileHorizontally();  // one above the other
    void cascade();
    void mnSair_Click();

    // Child windows, most recent last, that are still open.
    QList<QMdiSubWindow *> openSubWindows() const;

    // MainWindow
    QWidget *widget() override { return this; }
    QRect placementGeometry() const override;
    void showSession() override;
    bool hasBeenShown() const override { return m_shown; }
    void setToolbarVisible(bool visible) override;
    void cmdButton_Click(int group) override;
    QWidget *showChild(const QString &className) override;
    QWidget *addChild(QWidget *window) override;
    QWidget *childWindow(const QString &className) const override;
    bool mnFechatudo_Click() override;

    int selectedGroup() const { return m_group; }
    SidePane *sidePane() const { return m_sidePane; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void MDIForm_Load();
    // Closes, by their own rules, the child windows with an open addition or edit; false when one stays.
    bool closeWindowsBeingEdited();
    void MDIForm_Resize();
    void buildMenus();
    void tile(Qt::Orientation direction);
    void buildStatusBar();
    void refreshSessionPanels();
    void refreshClockPanels();
    void refreshKeyPanels();
    void fillWindowList();
    int twips(int value) const;
    QMdiSubWindow *subWindowOf(const QString &className) const;

    WallpaperArea *m_area = nullptr;
    SidePane *m_sidePane = nullptr;  // the strip `Picture2` at the left of the child area
    ToolbarPadrao *m_toolbar = nullptr;
    QMenu *m_windowMenu = nullptr;
    QList<QAction *> m_windowListActions;
    QList<QLabel *> m_panels;
    QTimer *m_clock = nullptr;
    QString m_wallpaperSource;
    bool m_shown = false;
    bool m_insert = false;
    int m_group = 0;
};

} // namespace talvora
