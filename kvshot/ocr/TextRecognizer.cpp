/*
 * Chooses the engine for each reading from the [ocr] section of the services file, which is loaded
 * again on every call. With no url there the local reader runs; otherwise the web service runs,
 * but only after the address and key checks pass. Both engines' finished signals are forwarded
 * unchanged, so callers see one signal whichever engine ran.
 */
#include "TextRecognizer.h"

#include "LocalOcr.h"
#include "OcrService.h"
#include "WebServiceConfig.h"


QString TextRecognizer::configPath()
{
    return WebServiceConfig::filePath(QStringLiteral("kvshot"));
}

TextRecognizer::TextRecognizer(QObject *parent)
    : QObject(parent)
    , m_service(new OcrService(this))
    , m_local(new LocalOcr(this))
{
    connect(m_service, &OcrService::finished, this, &TextRecognizer::finished);
    connect(m_local, &LocalOcr::finished, this, &TextRecognizer::finished);
}

bool TextRecognizer::recognize(const QImage &picture, const QString &key, QString *why)
{
    cancel();
    const WebServiceConfig config = WebServiceConfig::load(configPath());
    WebService service = config.service(QStringLiteral("ocr"));
    // A key typed in the settings replaces the file's apiKey; a key of only whitespace counts as
    // no key.
    if (!key.trimmed().isEmpty())
        service.apiKey = key.trimmed();
    const QString address = service.values.value(QStringLiteral("url"));
    if (address.isEmpty()) {
        m_local->start(picture);
        return true;
    }
    // The url entry is set, but the service gives no usable address from it; this is reported as
    // an address that is not https, and nothing is sent.
    if (service.url.isEmpty()) {
        *why = QStringLiteral("文字识别服务的地址不是 https，未发送任何内容：%1（%2 的 [ocr]）。")
                   .arg(address, config.path());
        return false;
    }
    if (service.apiKey.isEmpty()) {
        *why = QStringLiteral("文字识别服务没有密钥，未发送任何内容：请在设置中心填写密钥，"
                              "或在 %1 的 [ocr] 中填写 apiKey。")
                   .arg(config.path());
        return false;
    }
    m_service->start(picture, service, service.apiKey, config);
    return true;
}

void TextRecognizer::cancel()
{
    m_service->cancel();
    m_local->cancel();
}

bool TextRecognizer::isRunning() const
{
    return m_service->isRunning() || m_local->isRunning();
}
