#include "platform/desktop/sound/DecodedSound.h"

#include "platform/desktop/Tone.h"

#include <algorithm>
#include <new>

namespace platform {

namespace {

// Read at the start, before a sound counts as playable.
constexpr qint64 kLeadFrames = 4096;

} // namespace

DecodedSound::DecodedSound(const std::atomic_bool& stop)
    : stop_(stop)
{
}

std::unique_ptr<DecodedSound> DecodedSound::forRequest(
    const QString& path, IfUnplayable ifUnplayable, Deadline firstFramesBy, const std::atomic_bool& stop)
{
    // A ring that is late gives way to the tone; a preview just waits.
    const Deadline deadline = ifUnplayable == IfUnplayable::PlayTone ? firstFramesBy : kNoDeadline;
    // A sound too large for the memory left (its first frames in 32
    // channels) is unplayable too: the tone needs less.
    try {
        if (!path.isEmpty())
            if (auto sound = ofFile(path, deadline, stop))
                return sound;
    } catch (const std::bad_alloc&) {
    }
    if (ifUnplayable != IfUnplayable::PlayTone || stop)
        return nullptr;
    return tone(stop);
}

std::unique_ptr<DecodedSound> DecodedSound::ofFile(
    const QString& path, Deadline deadline, const std::atomic_bool& stop)
{
    std::unique_ptr<DecodedSound> sound(new DecodedSound(stop));
    auto helper = std::make_unique<DecoderProcess>();
    if (helper->start(decoder::kDecode, path, deadline) != DecoderProcess::Start::Started)
        return nullptr;
    decoder::SoundHeader& header = sound->header_;
    if (helper->read(&header, sizeof header, &stop, deadline) != sizeof header
        || !decoder::withinLimits(header))
        return nullptr;
    const size_t frame = size_t(header.channels) * sizeof(float);
    sound->lead_.resize(size_t(std::min(kLeadFrames, qint64(header.frames)) * header.channels));
    const size_t got
        = helper->read(sound->lead_.data(), sound->lead_.size() * sizeof(float), &stop, deadline);
    // A sound that ends sooner than its file tells plays as far as it goes.
    if (got < sound->lead_.size() * sizeof(float) && !helper->ended())
        return nullptr;
    sound->lead_.resize(got / frame * size_t(header.channels));
    if (sound->lead_.empty() || stop)
        return nullptr;
    sound->helper_ = std::move(helper);
    return sound;
}

std::unique_ptr<DecodedSound> DecodedSound::tone(const std::atomic_bool& stop)
{
    std::unique_ptr<DecodedSound> sound(new DecodedSound(stop));
    sound->lead_ = toneSamples();
    sound->header_ = {1, kToneRate, qint64(sound->lead_.size())};
    return sound;
}

qint64 DecodedSound::read(float* samples, qint64 count)
{
    if (stop_)
        return 0;
    const qint64 fromLead = std::min(count, qint64(lead_.size() - leadAt_) / channels());
    std::copy_n(lead_.begin() + qsizetype(leadAt_), fromLead * channels(), samples);
    leadAt_ += size_t(fromLead * channels());
    if (fromLead == count || !helper_)
        return fromLead;
    const size_t frame = size_t(channels()) * sizeof(float);
    const size_t wanted = size_t(count - fromLead) * frame;
    const size_t got = helper_->read(samples + fromLead * channels(), wanted, &stop_, kNoDeadline);
    // A helper killed amid a frame leaves it unfinished; nothing comes after.
    if (got % frame)
        helper_.reset();
    return fromLead + qint64(got / frame);
}

} // namespace platform
