#pragma once

#include <QByteArray>
#include <QString>

// The chat-completion services of the AI window, one per row of its model
// list, in the list's order. A row fixes the model and the path of the
// request; the host and the key come from the group of the same name in
// helper's services.ini, so that both always belong to the chosen row:
//
//   [spark]     url=https://<iFlytek Spark host>      apiKey=<20 letters>:<20 letters>
//   [qwen]      url=https://<DashScope host>          apiKey=sk-<32 hex digits>
//   [hunyuan]   url=https://<SiliconFlow host>        apiKey=sk-<48 letters>
//   [deepseek]  url=https://<SiliconFlow host>        apiKey=sk-<48 letters>
//   [thudm]     url=https://<Zhipu BigModel host>     apiKey=<32 hex digits>.<16 letters>
struct AiService
{
    const char *group; // the group in services.ini
    const char *word;  // the word of the list text that selects the row
    const char *model;
    const char *path;  // appended to the configured url
};

namespace AiServices {

int count();
const AiService &at(int row);

// The row whose word the list text holds, the words tried in the order
// Hunyuan, Qwen, Spark, deepseek, THUDM; -1 when none is found.
int rowOf(const QString &listText);

// The request body: the question as the one user message, not streamed,
// as indented JSON with the members in alphabetical order.
QByteArray requestBody(const QString &model, const QString &question);

} // namespace AiServices
