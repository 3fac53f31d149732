#include "DocumentFile.h"

#include <QFile>
#include <QSaveFile>

namespace {
// Text files larger than this are refused rather than exhausting memory.
constexpr qint64 maxFileSize = qint64(512) * 1024 * 1024;
}

bool DocumentFile::load(const QString &path, TextCodecs::Decoded *out, const QString &codecName)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    if (file.size() > maxFileSize) {
        m_error = QStringLiteral("文件太大");
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_error = file.errorString();
        return false;
    }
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
    m_crlf = d.crlf;
    m_invalid = d.invalid;
    m_original = d.exact ? QByteArray() : bytes;
    m_error.clear();
}

bool DocumentFile::save(const QString &path, const QString &text, bool unchanged)
{
    const bool keepOriginal = unchanged && !m_original.isNull() && m_codec == m_loadedCodec;
    const QByteArray bytes = keepOriginal ? m_original
                                          : TextCodecs::encode(text, m_codec, m_bom, m_crlf);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!keepOriginal) {
        m_original.clear();
        m_invalid = false;
    }
    m_state = State::Saved;
    m_path = path;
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
    m_crlf = false;
    m_invalid = false;
    m_original.clear();
    m_error.clear();
}
