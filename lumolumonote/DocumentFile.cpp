#include "DocumentFile.h"

#include "RegularFile.h"
#include "SafeSave.h"

namespace {
// Text files larger than this are refused rather than exhausting memory.
constexpr qint64 maxFileSize = qint64(512) * 1024 * 1024;
}

bool DocumentFile::load(const QString &path, TextCodecs::Decoded *out, const QString &codecName)
{
    if (path.isEmpty())
        return false;
    // Only a regular file, and never more of it than the limit: a FIFO or a
    // device (a link to /dev/zero) is refused at once.
    QByteArray bytes;
    if (RegularFile::read(path, maxFileSize, &bytes, &m_error) != RegularFile::Ok)
        return false;
    *out = TextCodecs::decode(bytes, codecName);
    adopt(path, bytes, *out);
    return true;
}

bool DocumentFile::reload(const QString &codecName, TextCodecs::Decoded *out)
{
    if (m_state != State::Loaded)
        return false;
    return load(m_path, out, codecName);
}

void DocumentFile::adopt(const QString &path, const QByteArray &bytes, const TextCodecs::Decoded &d)
{
    m_state = State::Loaded;
    m_path = path;
    m_codec = d.codecName;
    m_loadedCodec = d.codecName;
    m_bom = d.bom;
    m_lineEnds = d.lineEnds;
    m_invalid = d.invalid;
    m_original = d.exact ? QByteArray() : bytes;
    m_error.clear();
}

bool DocumentFile::keepsOriginal(bool unchanged) const
{
    return unchanged && !m_original.isNull() && m_codec == m_loadedCodec;
}

bool DocumentFile::save(const QString &path, const QString &text, bool unchanged)
{
    const bool sameCodec = m_codec == m_loadedCodec;
    const bool keepOriginal = keepsOriginal(unchanged);
    // The byte-order mark stays with the codec it was read in; another codec
    // gets its own convention (UTF-16 always has one, UTF-8 none).
    const bool bom = m_bom && sameCodec;
    const QByteArray bytes = keepOriginal ? m_original
                                          : TextCodecs::encode(text, m_codec, bom, m_lineEnds);
    if (!SafeSave::write(path, bytes, &m_error))
        return false;
    if (!keepOriginal) {
        m_original.clear();
        m_invalid = false;
    }
    m_state = State::Saved;
    m_path = path;
    m_bom = keepOriginal ? m_bom : bom || m_codec.startsWith(QLatin1String("UTF-16"));
    m_loadedCodec = m_codec;
    m_error.clear();
    return true;
}

void DocumentFile::reset()
{
    m_state = State::Untitled;
    m_path.clear();
    m_loadedCodec.clear();
    m_bom = false;
    m_lineEnds = TextCodecs::LineEnds();
    m_invalid = false;
    m_original.clear();
    m_error.clear();
}
