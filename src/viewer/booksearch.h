#pragma once
// Search across the pages of the book: the index is built once, on first
// use, on a worker thread; progress and the finished index come back to the
// GUI thread as signals.

#include "core/searchindex.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

class BookSearch : public QObject {
    Q_OBJECT
public:
    // Makes the index on the worker thread; returns nothing when stopped.
    using Builder = std::function<std::optional<palomith::SearchIndex>(const palomith::IndexBuildControl&)>;

    // Indexes the pages of `bookFolder`.
    explicit BookSearch(const QString& bookFolder, QObject* parent = nullptr);
    // Indexes what `builder` makes (tests give their own source).
    BookSearch(Builder builder, QObject* parent = nullptr);
    // Stops a build under way and waits for its thread.
    ~BookSearch() override;

    bool isReady() const { return m_index != nullptr; }
    bool isBuilding() const { return m_building; }
    // Starts building unless the index is built or being built.
    void build();
    // The hits for `query`; none before the index is ready.
    palomith::SearchResults find(const QString& query) const;

signals:
    // Pages done, in percent of all pages, on the GUI thread.
    void progress(int percent);
    // The index is built and find() answers.
    void ready();

private:
    Builder m_builder;
    std::shared_ptr<const palomith::SearchIndex> m_index;
    bool m_building = false;
    std::jthread m_worker; // last: joined before the rest is destroyed
};
