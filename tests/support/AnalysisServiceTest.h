#pragma once

#include "platform/ServiceAddresses.h"
#include "services/AIAnalysisService.h"
#include "services/ExifToolService.h"
#include "services/LLMProviderFactory.h"
#include "services/MarkdownService.h"
#include "services/MetadataService.h"
#include "services/OllamaProcessManager.h"
#include "services/OllamaService.h"
#include "support/FakeVisionPeer.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include <QObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

// The base of tests of the analysis pipeline: the services wired as the
// application wires them for the local model, against a fake model server on
// 127.0.0.1. The test classes add their own slots.
class AnalysisServiceTest : public QObject
{
protected:
    FakeVisionPeer *m_peer = nullptr;          // a child of the test
    OllamaProcessManager *m_manager = nullptr; // a child of the test
    std::unique_ptr<OllamaService> m_ollama;
    std::unique_ptr<LLMProviderFactory> m_factory;
    std::unique_ptr<MarkdownService> m_markdown;
    std::unique_ptr<MetadataService> m_metadata;
    std::unique_ptr<AIAnalysisService> m_service;
    QTemporaryDir m_dir;
    QString m_folder; // the photos of the running test function

    // A folder of its own for the running test function's photos.
    void createPhotoFolder()
    {
        m_folder = TestFiles::createFolder(m_dir.path() + QStringLiteral("/photos-") +
                                           QString::number(QRandomGenerator::global()->generate()));
    }

    // A small JPEG photo `name` in the folder.
    QString jpeg(const QString &name) const
    {
        const QString path = m_folder + QLatin1Char('/') + name;
        if (!ImageFixtures::makeJpeg(path, 64, 48))
            qFatal("fixture");
        return path;
    }

    // The settings of a run on the local model.
    static AIAnalysisSettings settings(bool skip = false, bool markdown = true, bool metadata = false)
    {
        AIAnalysisSettings s;
        s.selectedModel = QStringLiteral("llava:latest");
        s.skipExistingAnalysis = skip;
        s.saveToMarkdown = markdown;
        s.writeToImageMetadata = metadata;
        return s;
    }

    // A new fake server, the local model's address pointed at it, and the
    // services over it (the analysis service not yet configured).
    void buildServices()
    {
        m_peer = new FakeVisionPeer(this);
        ServiceAddresses::setAddress(ServiceAddresses::ollamaKey, m_peer->baseURL().toString());
        m_manager = new OllamaProcessManager(this);
        m_ollama = std::make_unique<OllamaService>(m_manager);
        m_factory = std::make_unique<LLMProviderFactory>(m_manager, m_ollama.get());
        m_markdown = std::make_unique<MarkdownService>();
        m_metadata = std::make_unique<MetadataService>(std::make_unique<ExifToolService>());
        m_service = std::make_unique<AIAnalysisService>();
    }

    // Hands the analysis service its provider factory, side-file service and
    // metadata service.
    QFuture<void> configureService()
    {
        return m_service->configure(m_factory.get(), m_markdown.get(), m_metadata.get());
    }

    // Everything gone again, the users before what they use.
    void destroyServices()
    {
        m_service.reset();
        m_metadata.reset();
        m_markdown.reset();
        m_factory.reset();
        m_ollama.reset();
        delete m_manager;
        m_manager = nullptr;
        delete m_peer;
        m_peer = nullptr;
    }
};
