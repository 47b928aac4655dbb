/*
 * Runs one index build at a time on a std::jthread: build() starts it, and the worker sends
 * whole-percent progress and the finished index back through queued calls to this object, which
 * run on its own thread, where find() then answers from the stored index.
 */
#include "viewer/booksearch.h"

#include "core/paths.h"

#include <QMetaObject>

BookSearch::BookSearch(const QString& bookFolder, QObject* parent)
    : BookSearch(
          [folder = palomith::pathFromUtf8(bookFolder.toStdString())](const palomith::IndexBuildControl& control) {
              return palomith::buildBookSearchIndex(folder, control);
          },
          parent)
{
}

BookSearch::BookSearch(Builder builder, QObject* parent)
    : QObject(parent)
    , m_builder(std::move(builder))
{
}

BookSearch::~BookSearch()
{
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
    // What the worker posted dies with this object, unrun.
}

void BookSearch::build()
{
    if (m_index || m_building)
        return;
    m_building = true;
    if (m_worker.joinable())
        m_worker.join(); // a finished earlier build
    // The builder is copied into the thread, so the worker never reads m_builder; members are
    // touched only by the queued lambdas.
    m_worker = std::jthread([this, builder = m_builder](std::stop_token stop) {
        palomith::IndexBuildControl control;
        control.stop = stop;
        int last = -1;
        control.progress = [this, &last](std::size_t done, std::size_t total) {
            // Zero pages counts as done; 3 of 7 gives 300 / 7 = 42, and a repeated 42 is dropped,
            // so each percent is posted once.
            const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
            if (percent == last)
                return;
            last = percent;
            QMetaObject::invokeMethod(this, [this, percent] { emit progress(percent); }, Qt::QueuedConnection);
        };
        std::optional<palomith::SearchIndex> made;
        try {
            made = builder(control);
        } catch (...) {
            // Any throw gives an empty index, so ready() still fires and m_building is cleared.
            made.emplace(); // a book whose pages cannot be read has nothing to find
        }
        if (!made)
            return; // stopped: the object is going away
        auto index = std::make_shared<const palomith::SearchIndex>(std::move(*made));
        QMetaObject::invokeMethod(this, [this, index] {
            m_index = index;
            m_building = false;
            emit ready();
        }, Qt::QueuedConnection);
    });
}

palomith::SearchResults BookSearch::find(const QString& query) const
{
    if (!m_index)
        return {};
    return m_index->find(query.toStdString());
}
