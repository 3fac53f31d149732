#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QMessageBox;
class QTimer;
class WebClient;
class WebReply;
struct WebResult;

namespace Ui {
class LumoLumoAI;
}

// The AI question window: the teacher types a question, picks one of the
// chat-completion services of the model list and posts it; the answer
// shows in the lower half. A post is awaited with a countdown of 60 ticks
// of one second, shown on the post button; at 0 the request is ended and
// a box says so. Hosts and keys are read from helper's services.ini
// (see AiServices.h) each time a question is posted; without them nothing
// is sent and the answer field says what to fill in.
//
// The main window builds it once, hidden, and hands it questions through
// askQuestion (the clipboard watch: quick, the tool box: not quick); it
// hides the window on closeLumoAI().
class LumoLumoAI : public QWidget
{
    Q_OBJECT

public:
    static constexpr int countdownSeconds = 60;
    // The longest question shown and sent, in characters: a longer one
    // (a whole book copied) is cut there, and the answer field says so.
    static constexpr int maxQuestionLength = 10000;

    // The first maxQuestionLength characters of `text`, never half a
    // character.
    static QString boundedQuestion(const QString &text);

    explicit LumoLumoAI(QWidget *parent = nullptr);
    ~LumoLumoAI() override;

    // $XDG_CONFIG_HOME/helper/services.ini
    static QString configPath();

    // The length of one countdown tick, 1000 ms unless changed.
    void setTickInterval(int ms);

public slots:
    // Ends a question still waiting and clears the answer; `text` becomes
    // the question. Quick: asked at once of the first service (Spark).
    // Otherwise DeepSeek is chosen and the teacher posts.
    void askQuestion(const QString &text, bool quick);

signals:
    void closeLumoAI();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_post_clicked();
    void on_cancel_clicked();
    void on_modelType_currentTextChanged(const QString &text);

private:
    void sendRequest(const QUrl &endpoint, const QString &apiKey, const QString &model, const QString &question);
    void onReplyFinished(const WebResult &result);
    void onTimerTick();
    void timeOut();
    void checkOpenSsl();
    void showIdle();
    void endRequest();
    void closeTimeOutBox();
    QString listText() const;
    // The answer field, under the note that the question was cut.
    void setAnswer(const QString &text);
    // Notes whether a question of `length` characters is cut.
    void noteLength(int length);

    Ui::LumoLumoAI *ui;
    int m_row = 0; // the service of the model list's current item
    int m_tickMs = 1000;
    int m_countdown = countdownSeconds;
    bool m_answered = false;
    QTimer *m_timer;
    WebClient *m_client;
    QPointer<WebReply> m_reply;
    QPointer<QMessageBox> m_timeOutBox;
    // Said above every answer while the question is a cut one.
    QString m_cutNote;
};
