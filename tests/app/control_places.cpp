// Writes where each named control of the program's windows lies, as the
// windows place it: "WINDOW CONTROL X Y WIDTH HEIGHT" a line, in the window's
// client area at scale 1; the main window again in its compact view, as
// "Form1.compact". The scripts that drive the real program click the
// controls there (tests/desktop.sh).
#include "actions/Unit2.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "info/Unit3.h"
#include "platform/toolkit/Application.h"

#include <QFile>
#include <QPushButton>
#include <QTextStream>

namespace {

void writePlaces(QTextStream& out, const QWidget* window, const QString& name)
{
    for (const QWidget* control : window->findChildren<QWidget*>()) {
        // A combo box's list is a window of its own, and what lies outside
        // the client area is not there to click.
        const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
        if (control->objectName().isEmpty() || control->window() != window || !window->rect().contains(place))
            continue;
        out << name << ' ' << control->objectName() << ' ' << place.x() << ' ' << place.y() << ' '
            << place.width() << ' ' << place.height() << '\n';
    }
}

} // namespace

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
    writePlaces(out, Form1, QStringLiteral("Form1"));
    writePlaces(out, Form2, QStringLiteral("Form2"));
    writePlaces(out, Fabout, QStringLiteral("Fabout"));
    Form1->Button3->click();
    writePlaces(out, Form1, QStringLiteral("Form1.compact"));
    out.flush();
    return out.status() == QTextStream::Ok ? 0 : 1;
}
