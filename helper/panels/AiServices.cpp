/*
 * Holds the fixed table of chat services behind the AI window's model list and maps a list text
 * back to its row. A caller turns the chosen list text into a row with rowOf once, then reads that
 * row's group, model and path through at. requestBody adds per-model extras before handing off to
 * ChatCompletion::body.
 */
#include "AiServices.h"

#include "ChatCompletion.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const AiService services[] = {
    {"spark", "Spark", "lite", "/v1/chat/completions"},
    {"qwen", "Qwen", "qwen-plus-2025-07-28", "/compatible-mode/v1/chat/completions"},
    {"hunyuan", "Hunyuan", "tencent/Hunyuan-MT-7B", "/v1/chat/completions"},
    {"deepseek", "deepseek", "deepseek-ai/DeepSeek-R1-0528-Qwen3-8B", "/v1/chat/completions"},
    {"thudm", "THUDM", "GLM-4.5-Flash", "/api/paas/v4/chat/completions"},
};

// "deepseek" is tried after "Spark": a list text naming both picks Spark.
const int wordOrder[] = {2, 1, 0, 3, 4};

} // namespace

namespace AiServices {

int count()
{
    // Taken from the array's size, so a new row extends count and at at once; rowOf finds it only
    // once wordOrder lists it too.
    return int(sizeof services / sizeof services[0]);
}

const AiService &at(int row)
{
    // An out-of-range row is clamped rather than refused: -1 reads row 0, 7 reads row 4.
    return services[qBound(0, row, count() - 1)];
}

int rowOf(const QString &listText)
{
    for (int row : wordOrder) {
        // Case-sensitive substring test, so the first word in wordOrder found anywhere in the text
        // wins.
        if (listText.contains(QLatin1String(services[row].word), Qt::CaseSensitive))
            return row;
    }
    return -1;
}

QByteArray requestBody(const QString &model, const QString &question)
{
    QJsonObject extra;
    // Only this model gets a temperature member; every other model sends the body with an empty
    // extra object.
    if (model == QLatin1String("GLM-4.5-Flash"))
        extra.insert(QStringLiteral("temperature"), 0.6);
    return ChatCompletion::body(model, question, QJsonDocument::Indented, extra);
}

} // namespace AiServices
