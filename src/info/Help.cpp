#include "info/Help.h"

#include "platform/desktop/Files.h"
#include "platform/desktop/Shell.h"
#include "platform/toolkit/MessageBox.h"

#include <QDir>
#include <QUrl>

void openHelp()
{
    const QString helpFile = QStringLiteral("help.chm");
    const QUrl help = QUrl::fromLocalFile(QDir::current().absoluteFilePath(helpFile));
    // A flood of clicks looks the file up once, not once a click.
    if (platform::shellOpening(help))
        return;
    switch (platform::lookUpFile(helpFile)) {
    case platform::FileLook::Found: platform::shellOpen(help); break;
    case platform::FileLook::Missing:
        platform::errorBox(QStringLiteral("Не найден файл справки %1!").arg(helpFile));
        break;
    case platform::FileLook::NoAnswer:
        // A file system that does not answer holds neither the window nor
        // the viewer, which could only wait for it too.
        break;
    }
}
