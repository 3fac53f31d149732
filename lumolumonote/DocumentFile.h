#pragma once

#include "TextCodecs.h"

#include <QByteArray>
#include <QString>

// The file behind the notepad's document: where it lives, how its bytes
// were laid out (codec, byte-order mark, line ends) and, for a file whose
// bytes do not survive decoding, the original bytes, so that saving an
// unchanged document never alters it.
class DocumentFile
{
public:
    enum class State { Untitled, Loaded, Saved };

    State state() const { return m_state; }
    QString path() const { return m_path; }
    QString codecName() const { return m_codec; }
    bool hasBom() const { return m_bom; }
    TextCodecs::LineEnds lineEnds() const { return m_lineEnds; }
    QString errorString() const { return m_error; }
    // Some bytes of the loaded file were not valid in its codec.
    bool hasUndecodableBytes() const { return m_invalid; }
    // The codec the document's text was read in (or last written in).
    QString readCodecName() const { return m_loadedCodec; }
    // Saving the text would write U+FFFD where the file holds bytes that
    // were not valid in the codec they were read in: the file's own bytes
    // would be lost. `unchanged` as for save().
    bool saveLosesBytes(bool unchanged) const { return m_invalid && !keepsOriginal(unchanged); }

    // Reads and decodes the whole file; the codec is guessed when
    // `codecName` is empty. On failure nothing changes.
    bool load(const QString &path, TextCodecs::Decoded *out,
              const QString &codecName = QString());
    // Decodes the loaded file again with another codec.
    bool reload(const QString &codecName, TextCodecs::Decoded *out);

    // Writes the text so that the old file survives any failure (the reason
    // is then in errorString()). `unchanged` tells that the text is still
    // the loaded one, so the original bytes may be written as they were.
    bool save(const QString &path, const QString &text, bool unchanged);

    void setCodecName(const QString &name) { m_codec = name; }
    void reset();

private:
    bool keepsOriginal(bool unchanged) const;
    void adopt(const QString &path, const QByteArray &bytes, const TextCodecs::Decoded &d);

    State m_state = State::Untitled;
    QString m_path;
    QString m_codec = QStringLiteral("UTF-8");
    QString m_loadedCodec;
    bool m_bom = false;
    TextCodecs::LineEnds m_lineEnds;
    bool m_invalid = false;
    QByteArray m_original; // kept only when decoding was not exact
    QString m_error;
};
