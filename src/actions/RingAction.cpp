#include "actions/RingAction.h"

#include "platform/desktop/Files.h"
#include "platform/toolkit/MessageBox.h"

#include <QDir>

QString SignalFilePath(const QString& name)
{
    return QStringLiteral("wav") + QDir::separator() + name + QStringLiteral(".wav");
}

bool confirmSoundFile(const QString& path)
{
    if (platform::fileExists(path))
        return true;
    platform::errorBox(QStringLiteral("Не найден файл сигнала - ") + path + QLatin1Char('!'));
    return false;
}
