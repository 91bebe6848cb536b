#pragma once

#include <QIcon>
#include <QList>
#include <QObject>

class QMenu;

namespace platform {

class XEmbedIcon;

// The program's icon in the desktop's notification area, for the whole run.
// A left click raises OnClick; a right click opens the menu and nothing else.
// Both act at the release, and only on a release over the icon that follows
// a press on it; the menu opens where the mouse is at the release. When no
// notification area is there yet, the icon waits for one.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    static constexpr int kLongestTip = 63;

    TrayIcon(const QIcon& startUp, const QList<QIcon>& icons, QMenu* menu, QObject* parent);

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
    // In an X11 tray; none on other display servers.
    XEmbedIcon* x11_ = nullptr;
    QIcon picture_;
    QList<QIcon> icons_;
    QMenu* menu_;
    QString hint_;
    QString tip_;
};

} // namespace platform
