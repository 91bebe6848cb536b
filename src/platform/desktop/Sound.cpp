#include "platform/desktop/Sound.h"

#include "platform/desktop/DecoderProcess.h"

#include <QCoreApplication>
#include <QPluginLoader>

namespace platform {

namespace {

// Stands in when the module can't be loaded: sounds fail silently anyway.
class NoSound final : public SoundPlayer {
public:
    void prepare() override {}
    void playAsync(const QString&, IfUnplayable) override {}
    void dropUnstarted() override {}
};

QObject* g_module = nullptr;
SoundPlayer* g_real = nullptr;
SoundPlayer* g_installed = nullptr;

// Run while the application object is torn down, before what the player
// relies on is gone.
void destroyRealPlayer()
{
    delete g_module;
    g_module = nullptr;
    g_real = nullptr;
}

// The sound libraries come with the module, so the program loads them at its
// first sound rather than at start-up.
SoundPlayer* loadRealPlayer()
{
    QCoreApplication::addLibraryPath(
        QCoreApplication::applicationDirPath() + QStringLiteral("/" ZVONIBOR_SOUND_MODULE_DIR));
    QPluginLoader loader(QStringLiteral("zvonibor_sound"));
    g_module = loader.instance();
    if (auto* player = qobject_cast<SoundPlayer*>(g_module))
        return player;
    static NoSound none;
    return &none;
}

} // namespace

SoundPlayer& soundPlayer()
{
    if (g_installed)
        return *g_installed;
    if (!g_real) {
        g_real = loadRealPlayer();
        qAddPostRoutine(destroyRealPlayer);
    }
    return *g_real;
}

void preloadSoundPlayer()
{
    // The look-ups of the ring's file run their helpers from here.
    prepareReaping();
    soundPlayer().prepare();
}

void installSoundPlayer(SoundPlayer* player)
{
    g_installed = player;
}

} // namespace platform
