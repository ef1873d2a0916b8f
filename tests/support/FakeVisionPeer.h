#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class QTcpSocket;

// A local model server on 127.0.0.1 for the analysis pipeline's tests and
// benchmark: it lists a few models under "/api/tags" and answers every
// "/api/generate" with a fixed answer (or a status it is told to give). With
// holding on, generate requests stay open until released, so a test can see
// how many requests a batch keeps in flight at once, and whether the client
// closes them (a held request whose connection closes is counted as dropped).
// An answer delay keeps every request open for a while before it is answered,
// so requests that overlap can be counted without holding them.
class FakeVisionPeer : public QObject
{
    Q_OBJECT
public:
    explicit FakeVisionPeer(QObject *parent = nullptr);

    QUrl baseURL() const;

    // The model's answer text to every generate request; `status` other than
    // 200 answers with an error body instead.
    void setAnswer(const QString &answer, int status = 200) { m_answer = answer, m_status = status; }
    // Models listed, name and whether they carry the vision family.
    void setModels(const QList<std::pair<QString, bool>> &models) { m_models = models; }
    void setHolding(bool holding) { m_holding = holding; }
    // Answers each generate request this long after it arrived (0: at once).
    void setAnswerDelay(int ms) { m_answerDelayMs = ms; }
    // Answers every held request.
    void releaseAll();

    int generateCount() const { return m_generateCount; }
    int openRequests() const { return int(m_held.size()) + m_answering; }
    int maxOpenRequests() const { return m_maxOpen; }
    // Held requests whose connection the client closed before an answer.
    int droppedRequests() const { return m_dropped; }
    // The image paths are not sent; the prompts of generate requests are.
    const QStringList &prompts() const { return m_prompts; }

Q_SIGNALS:
    void generateReceived();
    void requestDropped();

private:
    void serve(QTcpSocket *socket);
    void respond(QTcpSocket *socket, int status, const QByteArray &body);
    QByteArray tagsBody() const;
    QByteArray generateBody() const;

    QTcpServer m_server;
    QString m_answer = QStringLiteral("A description.\nTags: one, two");
    int m_status = 200;
    QList<std::pair<QString, bool>> m_models = {{QStringLiteral("llava:latest"), true}};
    bool m_holding = false;
    QList<QTcpSocket *> m_held;
    int m_answering = 0;
    int m_answerDelayMs = 0;
    int m_dropped = 0;
    int m_generateCount = 0;
    int m_maxOpen = 0;
    QStringList m_prompts;
};
