#pragma once

// Lean page text over a folder of saved real pages: each subfolder holds the page as served
// (source.html), the article a careful reader keeps (expected.html) and its title and byline
// (expected-metadata.json). For every page: how much smaller the lean text is than the page,
// how many of the article's words still reach the model, whether the title and byline do, and
// the reducer's time.
#include "ai/gemini_client.h"
#include "utils/lean_page_text.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <vector>

namespace realpages {

using tessivo::GeminiClient;
using tessivo::LeanPageText;

// Pages under this size are small hand-written ones that test one feature each.
constexpr qint64 realSiteBytes = 5000;

struct Result {
    QString name;
    qint64 bytes = 0;
    qsizetype pageChars = 0;
    qsizetype leanChars = 0;
    qsizetype textChars = 0; // the page's visible text, white space collapsed
    double recall = 1.0;
    QStringList missing; // a sample of the article's words that did not reach the model
    bool titleFound = false;
    std::optional<bool> bylineFound; // absent: the page names no byline
    double cpuMs = 0;

    bool realSite() const { return bytes > realSiteBytes; }
    double ratio() const { return pageChars ? double(leanChars) / double(pageChars) : 0; }
    bool cut() const { return leanChars > GeminiClient::maxContentLength; }
};

inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline bool isBlock(std::string_view name) {
    static const char* const blocks[] = {
        "address", "article",    "aside",   "blockquote", "br", "dd",   "div", "dl",
        "dt",      "figcaption", "figure",  "footer",     "h1", "h2",   "h3",  "h4",
        "h5",      "h6",         "header",  "hr",         "li", "main", "nav", "ol",
        "p",       "pre",        "section", "table",      "td", "th",   "tr",  "ul"};
    return std::any_of(std::begin(blocks), std::end(blocks),
                       [name](const char* block) { return name == block; });
}

// The text a reader sees in an HTML fragment: text nodes in order, blocks apart.
inline void collectText(xmlNode* node, std::string& out) {
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            out += reinterpret_cast<const char*>(node->content);
        } else if (node->type == XML_ELEMENT_NODE) {
            const std::string_view name(reinterpret_cast<const char*>(node->name));
            if (name == "script" || name == "style")
                continue;
            const bool block = isBlock(name);
            if (block)
                out += ' ';
            collectText(node->children, out);
            if (block)
                out += ' ';
        }
    }
}

inline QString visibleText(const QByteArray& html) {
    htmlDocPtr document = htmlReadMemory(html.constData(), int(html.size()), nullptr, "UTF-8",
                                         HTML_PARSE_RECOVER | HTML_PARSE_NOERROR |
                                             HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    std::string text;
    if (document)
        collectText(xmlDocGetRootElement(document), text);
    xmlFreeDoc(document);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Runs of letters and digits, lower-cased.
inline QStringList words(const QString& text) {
    QStringList list;
    const QString lower = text.toLower();
    qsizetype start = -1;
    for (qsizetype i = 0; i <= lower.size(); ++i) {
        const bool inWord = i < lower.size() && (lower[i].isLetterOrNumber() || lower[i].isMark() ||
                                                 lower[i].isSurrogate());
        if (inWord && start < 0)
            start = i;
        else if (!inWord && start >= 0) {
            list << lower.mid(start, i - start);
            start = -1;
        }
    }
    return list;
}

// Scripts written without spaces between words: their runs are matched as substrings.
inline bool unspaced(const QString& word) {
    return std::any_of(word.begin(), word.end(), [](QChar c) {
        const auto script = c.script();
        return script == QChar::Script_Han || script == QChar::Script_Hiragana ||
               script == QChar::Script_Katakana || script == QChar::Script_Thai;
    });
}

// The words of the text sent, without its markup: link and image targets and the brackets
// around their text, so that a word split by a link still counts.
inline QString withoutMarkup(const QString& sent) {
    static const QRegularExpression target(
        QStringLiteral("\\]\\((?:[^()\\s]|\\([^()\\s]*\\))*\\)")); // "(1963)" in a DOI

    static const QRegularExpression opening(QStringLiteral("!?\\["));
    QString plain = sent;
    plain.replace(target, QString());
    plain.replace(opening, QStringLiteral(" ")); // a bracket of the page's own separates too
    return plain;
}

inline QString normalized(const QString& text) {
    return text.simplified().toLower();
}

inline Result measure(const QDir& folder) {
    Result result;
    result.name = folder.dirName();
    QFile sourceFile(folder.filePath(QStringLiteral("source.html")));
    QFile expectedFile(folder.filePath(QStringLiteral("expected.html")));
    QFile metadataFile(folder.filePath(QStringLiteral("expected-metadata.json")));
    if (!sourceFile.open(QIODevice::ReadOnly) || !expectedFile.open(QIODevice::ReadOnly))
        return result;
    const QByteArray source = sourceFile.readAll();
    result.bytes = source.size();
    const QString html = QString::fromUtf8(source);
    result.pageChars = html.size();
    result.textChars = visibleText(source).simplified().size();

    std::vector<double> times;
    QString lean;
    for (int run = 0; run < 5; ++run) {
        const double before = threadCpuMs();
        lean = LeanPageText::render(html, GeminiClient::maxContentLength);
        times.push_back(threadCpuMs() - before);
    }
    std::sort(times.begin(), times.end());
    result.cpuMs = times[times.size() / 2];
    result.leanChars = lean.size();

    // What the model reads: the lean text as the prompt cuts it.
    const QString sent = GeminiClient::_truncateContent(lean);
    const QString plain = withoutMarkup(sent);
    // Unspaced scripts put no space between words, but a line break in the page (a <br>
    // that the kept article leaves out) still splits a run: they are matched on their letters
    // alone.
    QString sentUnspaced = plain.toLower();
    sentUnspaced.removeIf([](QChar c) { return !c.isLetterOrNumber() && !c.isMark(); });
    const QStringList sentWords = words(plain);
    const QSet<QString> sentSet(sentWords.begin(), sentWords.end());

    const QString article = visibleText(expectedFile.readAll());
    QSet<QString> wanted;
    for (const QString& word : words(article)) {
        if (word.size() >= 4)
            wanted.insert(word);
    }
    int found = 0;
    for (const QString& word : std::as_const(wanted)) {
        if (sentSet.contains(word) || (unspaced(word) && sentUnspaced.contains(word)))
            ++found;
        else if (result.missing.size() < 8)
            result.missing << word;
    }
    result.recall = wanted.isEmpty() ? 1.0 : double(found) / double(wanted.size());

    if (metadataFile.open(QIODevice::ReadOnly)) {
        const auto metadata =
            nlohmann::json::parse(metadataFile.readAll().toStdString(), nullptr, false);
        const QString text = normalized(plain);
        const auto appears = [&](const char* key) -> std::optional<bool> {
            if (!metadata.is_object() || !metadata.contains(key) || !metadata[key].is_string())
                return std::nullopt;
            // A byline of several people counts when each of them appears.
            const QStringList parts =
                normalized(QString::fromStdString(metadata[key].get<std::string>()))
                    .split(u',', Qt::SkipEmptyParts);
            if (parts.isEmpty())
                return std::nullopt;
            return std::all_of(parts.begin(), parts.end(), [&text](const QString& part) {
                return text.contains(part.trimmed());
            });
        };
        result.titleFound = appears("title").value_or(true);
        result.bylineFound = appears("byline");
    }
    return result;
}

inline double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank: the smallest value with at least `share` of the values at or below it.
    const auto rank = size_t(std::max(1.0, std::ceil(share * double(values.size()))));
    return values[rank - 1];
}

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Prints one page's lean text, to see what the model reads.
inline bool show(const QString& folder) {
    QFile source(QDir(folder).filePath(QStringLiteral("source.html")));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(source.fileName()));
        return false;
    }
    const QString lean =
        LeanPageText::render(QString::fromUtf8(source.readAll()), GeminiClient::maxContentLength);
    std::printf("%s\n", lean.toUtf8().constData());
    return true;
}

inline bool run(const QString& path) {
    const QDir root(path);
    const QStringList folders = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (folders.isEmpty()) {
        std::fprintf(stderr, "no pages under %s\n", qPrintable(path));
        return false;
    }
    std::printf("%-30s %9s %9s %8s %6s %7s %5s %6s %4s %8s %11s\n", "page", "bytes", "chars",
                "lean", "ratio", "recall", "title", "byline", "cut", "cpu ms", "ms/500 KB");
    std::vector<Result> results;
    for (const QString& folder : folders) {
        const Result r = measure(QDir(root.filePath(folder)));
        results.push_back(r);
        std::printf("%-30s %9lld %9lld %8lld %6.3f %7.4f %5s %6s %4s %8.2f %11.2f\n",
                    qPrintable(r.name), qlonglong(r.bytes), qlonglong(r.pageChars),
                    qlonglong(r.leanChars), r.ratio(), r.recall, r.titleFound ? "yes" : "NO",
                    !r.bylineFound   ? "-"
                    : *r.bylineFound ? "yes"
                                     : "NO",
                    r.cut() ? "cut" : "", r.cpuMs,
                    r.cpuMs * 500.0 * 1024.0 / double(std::max<qint64>(1, r.bytes)));
        if (r.recall < 1.0 && !r.missing.isEmpty())
            std::printf("    missing, for example: %s\n", qPrintable(r.missing.join(u' ')));
    }

    std::vector<double> ratios, recalls, perHalfMb;
    int titles = 0, bylines = 0, withByline = 0, realSites = 0;
    QStringList cutButFits, cut;
    for (const Result& r : results) {
        if (!r.realSite())
            continue;
        ++realSites;
        ratios.push_back(r.ratio());
        recalls.push_back(r.recall);
        if (r.bytes >= 100 * 1024)
            perHalfMb.push_back(r.cpuMs * 500.0 * 1024.0 / double(r.bytes));
        titles += r.titleFound;
        if (r.bylineFound) {
            ++withByline;
            bylines += *r.bylineFound;
        }
        if (r.cut()) {
            cut << r.name;
            if (r.textChars <= GeminiClient::maxContentLength)
                cutButFits << r.name;
        }
    }
    std::printf("\nreal-site pages (source over %lld bytes): %d\n", qlonglong(realSiteBytes),
                realSites);
    std::printf("median lean/page ratio       %.3f   (aim <= 0.12)\n", median(ratios));
    std::printf("10th-percentile recall       %.4f  (aim >= 0.99)\n", percentile(recalls, 0.1));
    std::printf("titles found                 %d/%d   (aim: all)\n", titles, realSites);
    std::printf("bylines found                %d/%d   (aim >= 95 %%)\n", bylines, withByline);
    std::printf("lean text over 100,000 chars %lld: %s\n", qlonglong(cut.size()),
                qPrintable(cut.join(QStringLiteral(", "))));
    std::printf("  ... whose text would fit   %lld: %s  (aim: none)\n",
                qlonglong(cutButFits.size()), qPrintable(cutButFits.join(QStringLiteral(", "))));
    std::printf("reducer CPU ms per 500 KB    median %.2f, worst %.2f over pages of 100 KB or "
                "more (aim <= 10)\n",
                median(perHalfMb),
                perHalfMb.empty() ? 0.0 : *std::max_element(perHalfMb.begin(), perHalfMb.end()));
    return true;
}

} // namespace realpages
