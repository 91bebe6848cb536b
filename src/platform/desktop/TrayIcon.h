#pragma once

#include <QIcon>
#include <QList>
#include <QObject>

class QMenu;

namespace platform {

class Tray;

// The program's icon in the desktop's notification area, for the whole run,
// in one tray at a time: on a panel that shows StatusNotifierItems over
// D-Bus while one shows it, in an X11 tray otherwise; and when neither is
// there yet, it waits for whichever comes first. A left click raises
// OnClick; a right click opens the menu and nothing else. In an X11 tray
// both act at the release, and only on a release over the icon that
// follows a press on it; the menu opens where the mouse is at the release.
// A D-Bus panel reports whole clicks and mostly shows the menu itself.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    static constexpr int kLongestTip = 63;

    TrayIcon(const QIcon& startUp, const QList<QIcon>& icons, QMenu* menu, QObject* parent);
    ~TrayIcon() override;

    QString Hint() const { return hint_; }
    // The tool tip shows the hint up to its first "|", cut to 63 characters.
    void setHint(const QString& hint);
    // Shows entry i of the picture list: 0 idle, 1 armed.
    void showListIcon(int index);
    QIcon Icon() const { return picture_; }
    QString toolTip() const { return tip_; }

    // Whether a notification area really holds the icon, so that hiding the
    // main window leaves a way back.
    bool isShown() const;

signals:
    void OnClick();

private:
    void start();
    // The trays the icon may be in.
    QList<Tray*> trays() const;
    void chooseTray();

    QIcon picture_;
    QList<QIcon> icons_;
    QMenu* menu_;
    QString hint_;
    QString tip_;
    Tray* panel_ = nullptr;
    Tray* x11_ = nullptr;
};

} // namespace platform
