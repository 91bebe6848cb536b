#pragma once

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>

// Sound files as a test writes them byte by byte, and a folder of entries of
// every kind named as sounds. ALARM_SOUND is the path of a shipped sound.

// A RIFF chunk, padded to an even length as the format asks.
inline QByteArray chunk(const char* id, const QByteArray& body)
{
    QByteArray bytes(id, 4);
    bytes.append(8, '\0');
    qToLittleEndian<quint32>(quint32(body.size()), bytes.data() + 4);
    bytes.truncate(8);
    bytes += body;
    if (body.size() % 2)
        bytes += '\0';
    return bytes;
}

// A format chunk's body: tag, channels, rate, bits, then `extra` (for the
// extensible form).
inline QByteArray format(
    quint16 tag, quint16 channels, quint32 rate, quint16 bits, const QByteArray& extra = {})
{
    QByteArray body(16, '\0');
    qToLittleEndian(tag, body.data());
    qToLittleEndian(channels, body.data() + 2);
    qToLittleEndian(rate, body.data() + 4);
    qToLittleEndian(quint32(rate * channels * bits / 8), body.data() + 8);
    qToLittleEndian(quint16(channels * bits / 8), body.data() + 12);
    qToLittleEndian(bits, body.data() + 14);
    return body + extra;
}

// The extensible form's tail: its size, then the sub-format's GUID at 8, the
// encoding's tag followed by the rest that every WAVE sub-format shares.
inline QByteArray extensible(quint16 subformat)
{
    QByteArray extra(10, '\0');
    qToLittleEndian(quint16(22), extra.data());
    qToLittleEndian(subformat, extra.data() + 8);
    return extra + QByteArray("\0\0\0\0\x10\0\x80\0\0\xaa\0\x38\x9b\x71", 14);
}

inline QByteArray riff(const QByteArray& chunks)
{
    QByteArray bytes("RIFF\0\0\0\0WAVE", 12);
    qToLittleEndian(quint32(chunks.size() + 4), bytes.data() + 4);
    return bytes + chunks;
}

// Entries of every kind in `dir`: "Alarm 1.wav" a copy of the shipped sound, "Alarm 2.wav" a
// folder, "empty.wav" an empty file, "link.wav" a link to the file, "gone.wav"
// a link to nothing, "pipe.wav" a pipe.
inline void makeEntries(const QDir& dir)
{
    QVERIFY(dir.mkpath(QStringLiteral("Alarm 2.wav")));
    QFile file(dir.filePath(QStringLiteral("Alarm 1.wav")));
    QVERIFY(QFile::copy(QStringLiteral(ALARM_SOUND), file.fileName()));
    QFile empty(dir.filePath(QStringLiteral("empty.wav")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QVERIFY(QFile::link(file.fileName(), dir.filePath(QStringLiteral("link.wav"))));
    QVERIFY(
        QFile::link(dir.filePath(QStringLiteral("nowhere.wav")), dir.filePath(QStringLiteral("gone.wav"))));
    QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.wav"))).constData(), 0600), 0);
}
