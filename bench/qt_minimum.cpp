// The least a Qt Widgets clock can be: one fixed window with the time in a
// bold label, redrawn by the same 450 ms pacer as the program's clock, with
// the program's X11 setting. The benchmark measures it beside the program as
// the floor a Qt program of this kind starts from.
#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    QLabel clock;
    clock.setWindowTitle(QStringLiteral("Qt minimum"));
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
    clock.show();
    return app.exec();
}
