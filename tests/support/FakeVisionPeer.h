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
// how many requests a batch keeps in flight at once.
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
    // Answers every held request.
    void releaseAll();

    int generateCount() const { return m_generateCount; }
    int openRequests() const { return int(m_held.size()) + m_answering; }
    int maxOpenRequests() const { return m_maxOpen; }
    // The image paths are not sent; the prompts of generate requests are.
    const QStringList &prompts() const { return m_prompts; }

Q_SIGNALS:
    void generateReceived();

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
    int m_generateCount = 0;
    int m_maxOpen = 0;
    QStringList m_prompts;
};
