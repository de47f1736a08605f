#pragma once

// The history benchmarks' stored history: entries of realistic size written through the real
// store (or, to time taking it over, to the preferences file of earlier versions), shared by
// the store and the window benchmarks.
#include "data/models/scrape_history_model.h"
#include "data/repositories/preferences_store.h"
#include "data/repositories/scraper_repository_impl.h"

#include <QCoro/QCoroTask>

#include <tessivo/json_text.h>

namespace benchhistory {

// A result object of about 2 KB with the variety of a real extraction: texts with quotes and
// non-ASCII letters, numbers, nulls and a list.
inline QString resultText(int index) {
    tessivo::Json data = tessivo::Json::object();
    data["title"] = "Desk lamp \"Aurora\" no. " + std::to_string(index);
    data["price"] = 49.9 + index % 100;
    data["currency"] = "EUR";
    data["inStock"] = index % 2 == 0;
    data["rating"] = nullptr;
    data["description"] = std::string(
        "Brushed steel, 40 cm arm, warm white LED, 800 lumen, dimmable in five steps. Für den "
        "Schreibtisch, élégante et sobre. ");
    data["details"] = tessivo::Json::array();
    while (tessivo::compactJson(data).size() < 2048)
        data["details"].push_back("Detail " + std::to_string(data["details"].size()) +
                                  ": 230 V, 50 Hz, E27 socket, cable 1.8 m, switch on the cord");
    return tessivo::compactJson(data);
}

inline veltrane::ScrapeHistory historyEntry(int index, tessivo::Timestamp timestamp) {
    const tessivo::FieldSchema schema{{QStringLiteral("title"), QStringLiteral("string")},
                                      {QStringLiteral("price"), QStringLiteral("number")},
                                      {QStringLiteral("description"), QStringLiteral("string")},
                                      {QStringLiteral("details"), QStringLiteral("array")}};
    return veltrane::ScrapeHistory(QStringLiteral("https://shop.example/products/%1").arg(index),
                                   schema, QStringLiteral("Prices in euros, please."),
                                   resultText(index), std::nullopt, timestamp);
}

// Saves a history of the given length, a second between entries, into the database of the
// current XDG_DATA_HOME, a thousand entries per transaction.
inline void fill(int entries) {
    const auto now = tessivo::currentTime();
    veltrane::ScraperRepositoryImpl store;
    constexpr int chunk = 1000;
    for (int first = entries - 1; first >= 0; first -= chunk) {
        QList<veltrane::ScrapeHistory> batch;
        for (int i = first; i > first - chunk && i >= 0; --i)
            batch << historyEntry(i, now - std::chrono::seconds(i));
        QCoro::waitFor(store.saveHistoryEntries(std::move(batch)));
    }
}

// Writes a history of the given length in one go, newest first, as earlier versions did, into
// the preferences file of the current XDG_CONFIG_HOME.
inline void fillPreferences(int entries) {
    const auto now = tessivo::currentTime();
    QStringList texts;
    texts.reserve(entries);
    for (int i = 0; i < entries; ++i)
        texts << tessivo::compactJson(
            veltrane::ScrapeHistoryModel::fromEntity(historyEntry(i, now - std::chrono::seconds(i)))
                .toJson());
    veltrane::PreferencesStore().writeList(QStringLiteral("scrape_history"), texts);
}

} // namespace benchhistory
