// Writes where each named control of the program's windows lies, as the
// windows place it: "WINDOW CONTROL X Y WIDTH HEIGHT" a line, in the window's
// client area at scale 1. The scripts that drive the real program click the
// controls there (tests/desktop.sh).
#include "actions/Unit2.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "info/Unit3.h"
#include "platform/toolkit/Application.h"

#include <QFile>
#include <QTextStream>

int main(int argc, char** argv)
{
    platform::Application app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: control_places FILE\n";
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return 1;
    QTextStream out(&file);
    const Forms forms;
    const QWidget* const windows[] = {Form1, Form2, Fabout};
    for (const QWidget* window : windows) {
        for (const QWidget* control : window->findChildren<QWidget*>()) {
            // A combo box's list is a window of its own.
            if (control->objectName().isEmpty() || control->window() != window)
                continue;
            const QPoint at = control->mapTo(window, QPoint(0, 0));
            out << window->objectName() << ' ' << control->objectName() << ' ' << at.x() << ' ' << at.y()
                << ' ' << control->width() << ' ' << control->height() << '\n';
        }
    }
    out.flush();
    return out.status() == QTextStream::Ok ? 0 : 1;
}
