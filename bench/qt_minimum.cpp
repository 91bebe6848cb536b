// The least a Qt Widgets clock can be: one fixed window with the time in a
// bold label, redrawn by the same 450 ms pacer as the program's clock, with
// the program's X11 setting. The benchmark measures it beside the program as
// the floor a Qt program of this kind starts from. Built with
// -DQT_MINIMUM_TRAY it also shows a tray icon with the program's menu, the
// floor of a clock that lives in the tray; with -DQT_MINIMUM_FONTS_FIRST as
// well, it asks its label's size before it shows, as a window whose layout
// follows its text does: that loads the fonts before the map, where the
// plain floor loads them in its first paint.
#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>
#ifdef QT_MINIMUM_TRAY
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    QLabel clock;
#ifdef QT_MINIMUM_TRAY
#ifdef QT_MINIMUM_FONTS_FIRST
    clock.setWindowTitle(QStringLiteral("Qt tray, fonts first"));
#else
    clock.setWindowTitle(QStringLiteral("Qt tray floor"));
#endif
    QMenu menu;
    // An empty entry is a separator.
    for (const char* text : {"Открыть", "Настройка", "", "Справка", "О программе", "", "Выход"}) {
        if (*text)
            menu.addAction(QString::fromUtf8(text));
        else
            menu.addSeparator();
    }
    QPixmap face(22, 22);
    face.fill(Qt::darkBlue);
    QSystemTrayIcon tray{QIcon(face)};
    tray.setContextMenu(&menu);
    tray.show();
#else
    clock.setWindowTitle(QStringLiteral("Qt minimum"));
#endif
    clock.setFixedSize(200, 290);
    clock.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font = clock.font();
    font.setPixelSize(16);
    font.setBold(true);
    clock.setFont(font);
    QTimer pacer;
    pacer.setSingleShot(true);
    pacer.setInterval(450);
    auto tick = [&] {
        clock.setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
        pacer.start();
    };
    QObject::connect(&pacer, &QTimer::timeout, tick);
    tick();
#ifdef QT_MINIMUM_FONTS_FIRST
    clock.sizeHint();
#endif
    clock.show();
    return app.exec();
}
