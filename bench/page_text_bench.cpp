// What the model is sent with and without lean page text: the prompt's size for the engine
// benchmark's pages and for three realistic pages (a news article with a large head, a product
// page with JSON-LD at the end of its body, a listing page), whether every value each page
// holds is still in the reduced text, and the reducer's time per 500 KB page.
#include "ai/gemini_client.h"
#include "bench_pages.h"
#include "real_pages.h"
#include "utils/lean_page_text.h"
#include "utils/page_parts.h"
#include "utils/page_text_reducer.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace tessivo;

namespace {

// One page under test. The values are looked for word for word in the reduced text, so they have
// to be written exactly as the page's HTML has them. With no values the page is only measured for
// size and time.
struct Page {
    QString name;
    QString html;
    QStringList values; // what the model must still be able to read
    QString html500;    // the same kind of page at about 500 KB
};

// Pure decoration: none of the pages' checked values lies in it, so a reducer may drop it without
// losing a value. It is repeated in navigation, ratings and cards, as icons are on real sites.
QString icon() {
    return QStringLiteral(
        "<svg class=\"h-4 w-4 shrink-0 fill-current text-slate-500\" viewBox=\"0 0 24 24\" "
        "aria-hidden=\"true\"><path d=\"M12 2l3.09 6.26L22 9.27l-5 4.87 1.18 6.88L12 17.77l-6.18 "
        "3.25L7 14.14 2 9.27l6.91-1.01L12 2z\"></path></svg>");
}

// The scripts and styles a modern site inlines: a framework's state, analytics, CSS.
QString heavyHead(int kilobytes) {
    // Whole script and style pairs are added until the size is reached, so the result runs over by
    // less than one pair, and 0 gives an empty head. Sizes count QString characters, not bytes.
    QString head;
    for (int i = 0; head.size() < kilobytes * 1024; ++i) {
        // The script holds a div inside a string, which is markup only to a reader that doesn't
        // skip script text. The number makes each block different, so the head is not one text
        // repeated.
        head += QStringLiteral("<script>(function(w,d){w.dataLayer=w.dataLayer||[];w.track%1="
                               "function(e){w.dataLayer.push({event:e,ts:Date.now(),id:'%1'});"
                               "if(d.querySelector('.x')){d.body.insertAdjacentHTML('beforeend',"
                               "'<div class=\"toast\">Saved</div>');}};})(window,document);"
                               "</script>")
                    .arg(i);
        // The one argument fills all three places of %1, so the class name agrees across the
        // rules.
        head += QStringLiteral("<style>.c%1{display:flex;align-items:center;gap:.5rem;padding:"
                               "1rem 1.25rem;border-radius:.75rem;background:#f8fafc}.c%1:hover"
                               "{background:#e2e8f0}@media (min-width:768px){.c%1{padding:2rem}}"
                               "</style>")
                    .arg(i);
    }
    return head;
}

QString metas() {
    QString text;
    // None of these tags carries a checked value. They are the noise around the description and
    // Open Graph tags that do.
    for (const char* name : {"viewport", "theme-color", "robots", "twitter:card", "twitter:site",
                             "msapplication-TileColor", "format-detection", "referrer"})
        text += QStringLiteral("<meta name=\"%1\" content=\"value for %1\">").arg(name);
    // Multiplying by 7919 gives chunk names of varied length: 0, 7919, 15838 and so on.
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("<link rel=\"preload\" href=\"/_next/static/chunks/%1.js\" "
                               "as=\"script\" crossorigin=\"anonymous\">")
                    .arg(i * 7919);
    return text;
}

QString navigation() {
    QString nav = QStringLiteral("<header class=\"sticky top-0 z-50 border-b bg-white/90 "
                                 "backdrop-blur\"><nav class=\"mx-auto flex max-w-7xl "
                                 "items-center justify-between px-4\" aria-label=\"Main\"><ul "
                                 "class=\"flex gap-6\">");
    // Both arguments go into one arg call, which fills the places in a single pass. Link, tracking
    // name and label share the section's name, and the icon stands before the label.
    for (const char* section : {"World", "Business", "Markets", "Tech", "Science", "Sport"})
        nav += QStringLiteral("<li class=\"nav-item\"><a class=\"text-sm font-medium "
                              "text-slate-700 hover:text-slate-900\" href=\"/%1\" "
                              "data-track=\"nav-%1\">%2%1</a></li>")
                   .arg(QLatin1String(section), icon());
    return nav + QStringLiteral("</ul></nav></header>");
}

// Puts 160 KB of scripts and styles before the article. That is 163,840 characters, so the first
// 100,000 characters of the raw page would hold no word of the body.
Page newsArticle() {
    Page page{QStringLiteral("news article, large head"), {}, {}, {}};
    const QString headline = QStringLiteral("Central bank holds rates as inflation cools");
    const QString summary = QStringLiteral("The bank kept its main rate at 4.25 per cent.");
    // The summary and the image address stand only in meta attributes, while the headline is also
    // the title and the h1. A reducer that drops the head's metas loses the first two.
    page.html = QStringLiteral("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                               "<title>%1 | Daily Ledger</title>"
                               "<meta name=\"description\" content=\"%2\">"
                               "<meta property=\"og:title\" content=\"%1\">"
                               "<meta property=\"og:image\" content=\"https://cdn.example/og/"
                               "rates.jpg\">"
                               "<link rel=\"canonical\" href=\"https://news.example/rates\">")
                    .arg(headline, summary) +
                metas() + heavyHead(160) +
                QStringLiteral("</head><body class=\"antialiased bg-white\">") + navigation() +
                QStringLiteral("<main class=\"mx-auto max-w-3xl px-4\"><article "
                               "class=\"prose prose-slate lg:prose-lg\" "
                               "itemtype=\"https://schema.org/NewsArticle\"><h1 "
                               "class=\"text-4xl font-bold tracking-tight\">%1</h1><p "
                               "class=\"byline text-sm text-slate-500\">By <a "
                               "href=\"/authors/ana-ruiz\" rel=\"author\">Ana Ruiz</a> · <time "
                               "datetime=\"2024-05-02T09:30:00Z\" class=\"ml-1\">2 May "
                               "2024</time></p><figure class=\"my-6\"><img "
                               "class=\"rounded-xl object-cover\" src=\"/img/bank.jpg\" "
                               "alt=\"The bank's headquarters at dusk\" loading=\"lazy\" "
                               "decoding=\"async\" width=\"1200\" height=\"675\" "
                               "srcset=\"/img/bank-640.jpg 640w, /img/bank-1200.jpg "
                               "1200w\"></figure>")
                    .arg(headline);
    // Numbers run from 0 to 23, and the checked value is the last one, so a text cut short
    // anywhere in the article shows up as missing.
    for (int i = 0; i < 24; ++i)
        page.html += QStringLiteral("<div class=\"paragraph-wrapper relative\"><p class=\"mb-4 "
                                    "leading-relaxed text-slate-800\" data-paragraph=\"%1\">"
                                    "Paragraph %1: officials said price growth had eased for a "
                                    "third month, while wages kept rising faster than "
                                    "expected.</p></div>")
                         .arg(i);
    page.html += QStringLiteral("</article><aside class=\"mt-12 border-t pt-6\"><h2>Most "
                                "read</h2><ol>");
    // The side list comes after the article and is numbered from 1, so its last entry is story 10,
    // which is checked as well.
    for (int i = 0; i < 10; ++i)
        page.html += QStringLiteral("<li class=\"flex items-start gap-3 py-2\"><span "
                                    "class=\"text-2xl font-bold text-slate-300\">%1</span><a "
                                    "class=\"hover:underline\" href=\"/story/%1\">Story number "
                                    "%1 of the day</a></li>")
                         .arg(i + 1);
    page.html += QStringLiteral("</ol></aside></main><footer class=\"bg-slate-900 "
                                "text-slate-300\"><p>© 2024 Daily Ledger</p></footer></body>"
                                "</html>");
    // Chosen to cover different places: head metas, a link's text, a datetime attribute, an
    // image's alt text, and the ends of both loops. The date is visible only as "2 May 2024", so
    // the checked form survives only with its attribute.
    page.values = {headline,
                   summary,
                   QStringLiteral("https://cdn.example/og/rates.jpg"),
                   QStringLiteral("Ana Ruiz"),
                   QStringLiteral("2024-05-02T09:30:00Z"),
                   QStringLiteral("The bank's headquarters at dusk"),
                   QStringLiteral("Paragraph 23: officials said"),
                   QStringLiteral("Story number 10 of the day")};
    return page;
}

// Tests facts that lie in attributes and in a script at the very end, where cutting the text or
// dropping all scripts would lose them.
Page productPage() {
    Page page{QStringLiteral("product, JSON-LD at the end"), {}, {}, {}};
    page.html =
        QStringLiteral(
            "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Aurora desk "
            "lamp – Lumen Store</title><meta name=\"description\" content=\"Dimmable LED desk "
            "lamp with a brushed steel arm.\">") +
        metas() + heavyHead(40) + QStringLiteral("</head><body class=\"bg-neutral-50\">") +
        navigation() +
        QStringLiteral("<main id=\"main\" class=\"container mx-auto grid grid-cols-12 gap-8\">"
                       "<section class=\"col-span-7\"><div class=\"gallery swiper\" "
                       "data-swiper-config='{\"loop\":true,\"autoplay\":{\"delay\":5000,"
                       "\"disableOnInteraction\":false},\"breakpoints\":{\"640\":"
                       "{\"slidesPerView\":2},\"1024\":{\"slidesPerView\":3}}}'>");
    // The views are numbered 1 to 6. The alt text of the last is checked, and it is not written
    // anywhere else on the page.
    for (int i = 0; i < 6; ++i)
        page.html += QStringLiteral("<div class=\"swiper-slide aspect-square overflow-hidden\">"
                                    "<img class=\"h-full w-full object-contain\" "
                                    "src=\"/media/aurora-%1.webp\" alt=\"Aurora lamp, view %1\" "
                                    "width=\"800\" height=\"800\"></div>")
                         .arg(i + 1);
    // The rating is given in words only by the aria-label, as the visible part is five icons. The
    // article number stands both in data-sku and in the JSON-LD below.
    page.html +=
        QStringLiteral(
            "</div></section><section class=\"col-span-5\"><h1 class=\"text-3xl font-semibold\">"
            "Aurora desk lamp</h1><div class=\"price-box flex items-baseline gap-2\" "
            "data-sku=\"AUR-204-BLK\" data-price=\"89.90\"><span class=\"price text-2xl "
            "font-bold\">€89.90</span><span class=\"line-through text-neutral-400\">€109.00"
            "</span></div><div class=\"rating flex\" aria-label=\"Rated 4.6 out of 5\">") +
        icon() + icon() + icon() + icon() + icon() +
        QStringLiteral("</div><div class=\"variants flex gap-2\">");
    // The label shows only the colour, so "var-Brass" can be found only if data-variant-id is
    // kept.
    for (const char* colour : {"Black", "White", "Brass"})
        page.html += QStringLiteral("<button type=\"button\" class=\"variant rounded-full border "
                                    "px-3 py-1 text-sm\" data-variant-id=\"var-%1\" "
                                    "onclick=\"selectVariant(this)\">%1</button>")
                         .arg(QLatin1String(colour));
    page.html += QStringLiteral("</div><ul class=\"specs mt-6 space-y-2\">");
    // The visible text sits in a span beside an icon: dropping the icon must not take the text
    // with it.
    for (const char* spec : {"Brushed steel, 40 cm arm", "800 lumen warm white LED",
                             "Five brightness steps", "USB-C charging port"})
        page.html += QStringLiteral("<li class=\"flex gap-2 text-sm\">%1<span>%2</span></li>")
                         .arg(icon(), QLatin1String(spec));
    page.html += QStringLiteral("</ul></section><section class=\"reviews col-span-12\"><h2>"
                                "Reviews</h2>");
    // The first arg call fills %1 and the second %2: reviews 1 to 12 get the days 10 to 21.
    // Starting at 10 keeps the days at two digits, as the date format needs.
    for (int i = 0; i < 12; ++i)
        page.html += QStringLiteral("<article class=\"review border-b py-4\" "
                                    "data-review-id=\"r%1\"><header class=\"flex "
                                    "justify-between\"><strong>Customer %1</strong><time "
                                    "datetime=\"2024-04-%2\">April %2</time></header><p>Review "
                                    "%1: bright, steady light and a solid base.</p></article>")
                         .arg(i + 1)
                         .arg(10 + i);
    // Two scripts stand side by side: the first is framework state without a checked value, the
    // second is structured data and the only place of the gtin13 number. Telling them apart by
    // type is what this page asks of a reducer.
    page.html += QStringLiteral(
        "</section></main><script>window.__NEXT_DATA__ = {\"props\":{\"page\":\"product\","
        "\"cart\":{\"items\":[]}}}</script><script type=\"application/ld+json\">{\"@context\":"
        "\"https://schema.org\",\"@type\":\"Product\",\"name\":\"Aurora desk lamp\",\"sku\":"
        "\"AUR-204-BLK\",\"gtin13\":\"4006381333931\",\"offers\":{\"@type\":\"Offer\","
        "\"price\":\"89.90\",\"priceCurrency\":\"EUR\",\"availability\":"
        "\"https://schema.org/InStock\"}}</script></body></html>");
    // The gtin13 value includes its quotes and colon, so it is found only if the JSON keeps its
    // compact form. Spaces added around the colon would count as a loss.
    page.values = {QStringLiteral("Aurora desk lamp"),
                   QStringLiteral("Dimmable LED desk lamp with a brushed steel arm."),
                   QStringLiteral("€89.90"),
                   QStringLiteral("AUR-204-BLK"),
                   QStringLiteral("var-Brass"),
                   QStringLiteral("Rated 4.6 out of 5"),
                   QStringLiteral("Aurora lamp, view 6"),
                   QStringLiteral("USB-C charging port"),
                   QStringLiteral("\"gtin13\":\"4006381333931\""),
                   QStringLiteral("Review 12: bright")};
    return page;
}

// A listing with the given number of cards and a head of about headKb. The other listing builders
// and the list mode timing rely on its texts, so a change to the card's wording must be carried
// over to them. Needs at least one card, as the checked values name the last one.
Page listingPage(int cards = 60, int headKb = 30) {
    Page page{QStringLiteral("listing, %1 cards").arg(cards), {}, {}, {}};
    page.html = QStringLiteral("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                               "<title>Desk lamps – Lumen Store</title><meta "
                               "name=\"description\" content=\"60 desk lamps in stock.\">") +
                metas() + heavyHead(headKb) + QStringLiteral("</head><body>") + navigation() +
                QStringLiteral("<main><ul class=\"grid grid-cols-2 gap-4 md:grid-cols-4\" "
                               "role=\"list\">");
    // Cards count from 0 and cost 40 + i, so card 59 is "Lamp model 59" at €99.00. The icon is
    // filled in last and repeated four times, which makes much of a card markup without content.
    for (int i = 0; i < cards; ++i)
        page.html +=
            QStringLiteral(
                "<li class=\"group relative flex flex-col overflow-hidden rounded-lg border "
                "border-gray-200 bg-white\" data-product-id=\"p-%1\"><div class=\"aspect-h-4 "
                "aspect-w-3 bg-gray-200 sm:aspect-none group-hover:opacity-75 sm:h-96\"><img "
                "src=\"/media/lamp-%1.webp\" alt=\"Lamp model %1\" class=\"h-full w-full "
                "object-cover object-center sm:h-full sm:w-full\" loading=\"lazy\"></div><div "
                "class=\"flex flex-1 flex-col space-y-2 p-4\"><h3 class=\"text-sm font-medium "
                "text-gray-900\"><a href=\"/products/lamp-%1\"><span aria-hidden=\"true\" "
                "class=\"absolute inset-0\"></span>Lamp model %1</a></h3><p class=\"text-sm "
                "text-gray-500\">Compact lamp number %1 with a weighted base.</p><div "
                "class=\"flex flex-1 flex-col justify-end\"><p class=\"text-sm italic "
                "text-gray-500\">%2 colours</p><p class=\"text-base font-medium "
                "text-gray-900\">€%3.00</p></div><div class=\"flex items-center\">%4%4%4%4"
                "</div></div></li>")
                .arg(i)
                .arg(i % 5 + 1)
                .arg(40 + i)
                .arg(icon());
    page.html += QStringLiteral("</ul><nav aria-label=\"Pagination\"><a href=\"?page=2\">Next"
                                "</a></nav></main></body></html>");
    // Checking only the last card is enough to show that the end of the list was cut. For 60 cards
    // that is p-59, /products/lamp-59 and €99.00. The page link after the list is checked too.
    const int last = cards - 1;
    page.values = {QStringLiteral("Desk lamps – Lumen Store"),
                   QStringLiteral("60 desk lamps in stock."),
                   QStringLiteral("p-%1").arg(last),
                   QStringLiteral("Lamp model %1").arg(last),
                   QStringLiteral("/products/lamp-%1").arg(last),
                   QStringLiteral("€%1.00").arg(40 + last),
                   QStringLiteral("?page=2")};
    return page;
}

// Counts characters, not tokens, and includes the prompt's own instructions, so the ratios in the
// table compare whole prompts rather than page texts.
qsizetype promptSize(const QString& content) {
    return GeminiClient::_buildPromptForResponseSchema(content, std::nullopt).size();
}

// The value checks go through this cut, so a value that lies beyond the prompt's limit counts as
// missing even though the reduced text still holds it.
QString truncated(const QString& content) {
    return GeminiClient::_truncateContent(content);
}

// The default path: reduced only when over the prompt's limit.
QString defaultText(const QString& html) {
    // A page of exactly the limit is still sent as it is. Below the limit this path therefore
    // saves nothing, and only the lean text gets smaller.
    return html.size() <= GeminiClient::maxContentLength ? html : PageTextReducer::reduce(html);
}

// Fixes the limit, which leaves a function of one argument whose address fits medianMs. Unlike the
// default path, it also renders pages that would fit unchanged.
QString leanText(const QString& html) {
    return LeanPageText::render(html, GeminiClient::maxContentLength);
}

// Compares exactly, with case and spacing, so a value that was only rewritten is missing as well.
// It prints what it misses while counting, which puts those lines above the page's row in the
// table.
int missingValues(const Page& page, const QString& text) {
    int missing = 0;
    for (const QString& value : page.values) {
        if (!text.contains(value)) {
            ++missing;
            std::printf("    missing: %s\n", qPrintable(value));
        }
    }
    return missing;
}

void printSizes(const std::vector<Page>& pages) {
    std::printf("%-30s %9s %11s %11s %11s %7s %14s %11s\n", "page", "page KB", "raw prompt",
                "default", "lean", "lean/raw", "values default", "values lean");
    for (const Page& page : pages) {
        const QString lean = leanText(page.html);
        const QString byDefault = defaultText(page.html);
        const qsizetype raw = promptSize(page.html);
        const int total = int(page.values.size());
        // The default text is checked before the lean one, so its missing values are listed first.
        // A page with 8 values and one loss shows 7/8, and a page without values shows 0/0.
        const int keptDefault = total - missingValues(page, truncated(byDefault));
        const int keptLean = total - missingValues(page, truncated(lean));
        std::printf("%-30s %9lld %11lld %11lld %11lld %7.3f %11d/%-2d %8d/%-2d\n",
                    qPrintable(page.name), qlonglong(page.html.size() / 1024), qlonglong(raw),
                    qlonglong(promptSize(byDefault)), qlonglong(promptSize(lean)),
                    double(promptSize(lean)) / double(raw), keptDefault, total, keptLean, total);
    }
}

// The page's body repeated until the page is about 500 KB.
QString grownTo500Kb(const QString& html) {
    // The page must have a main element with content, or there is nothing to repeat. The head
    // stays single, so the growth is in content.
    const qsizetype bodyStart = html.indexOf(QStringLiteral("<main"));
    const qsizetype bodyEnd = html.lastIndexOf(QStringLiteral("</main>"));
    QString grown = html.left(bodyEnd);
    const QString body = html.mid(bodyStart, bodyEnd - bodyStart);
    // The copies carry the opening tag but no closing one, and what follows the last main, such as
    // the product's JSON-LD, is added once at the end. The page reaches 512,000 characters and
    // passes them by less than one body.
    while (grown.size() < 500 * 1024)
        grown += body;
    return grown + html.mid(bodyEnd);
}

// This thread's CPU time: on a shared machine, wall time measures the neighbours too.
double cpuMs() {
    // Counts only the calling thread: work handed to another thread would not show up in the
    // figures.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Takes a plain function pointer, so both reducers go through the same code. Needs at least one
// run, which main ensures.
double medianMs(const QString& html, QString (*reduce)(const QString&), int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double before = cpuMs();
        const QString reduced = reduce(html);
        times.push_back(cpuMs() - before);
        // Looking at the result, outside the measured span, also reveals a reducer that is fast
        // only because it gives nothing.
        if (reduced.isEmpty())
            std::printf("empty reduction\n");
    }
    std::sort(times.begin(), times.end());
    // For an even count this is the upper of the two middle values: with 20 runs the 11th
    // smallest. A single slow run doesn't move it as it would a mean.
    return times[times.size() / 2];
}

void printTimes(const std::vector<Page>& pages, int runs) {
    std::printf("\nreducer CPU time per 500 KB page, median of %d runs\n", runs);
    std::printf("%-30s %9s %12s %12s\n", "page", "page KB", "default ms", "lean ms");
    for (const Page& page : pages) {
        // The default reducer is called directly, without the size test of defaultText: a page of
        // 500 KB is over the limit anyway.
        const QString& html = page.html500;
        std::printf("%-30s %9lld %12.2f %12.2f\n", qPrintable(page.name),
                    qlonglong(html.size() / 1024), medianMs(html, &PageTextReducer::reduce, runs),
                    medianMs(html, &leanText, runs));
    }
}

// A listing of `cards` cards whose head of scripts and styles brings it to about `sizeKb`.
Page listingPageOfSize(int cards, int sizeKb) {
    // Measures the page without its head first and fills the rest with scripts: if the cards took
    // 120 KB of a wanted 200, the head would get 80. Cards that already pass the size get no
    // filler.
    const qsizetype bare = listingPage(cards, 0).html.size();
    Page page = listingPage(cards, int(std::max<qsizetype>(0, sizeKb * 1024 - bare) / 1024));
    // Names the page by the size it really has, as whole script blocks and the rounding to
    // kilobytes make it differ a little from the wanted one.
    page.name = QStringLiteral("listing, %1 cards, %2 KB").arg(cards).arg(page.html.size() / 1024);
    return page;
}

// The same cards with about 4 KB of description each and no markup to spare: nothing to take
// out, so past the prompt's limit the last cards are cut off.
Page wordyListingPage(int cards, int sizeKb) {
    Page page = listingPage(cards, 0);
    const QString sentence = QStringLiteral(" Brushed steel arm, warm white light, five steps.");
    // Shares the missing size evenly among the cards, and gives 0 if the page is large enough
    // already. The division rounds down, so the page may end a few characters short.
    const qsizetype extra = std::max<qsizetype>(0, sizeKb * 1024 - page.html.size()) / cards;
    // The sentence has 49 characters. For 2000 extra ones it is repeated 2000 / 49 + 1 = 41 times,
    // which makes 2009, and then cut to exactly 2000.
    const QString filler = sentence.repeated(extra / sentence.size() + 1).left(extra);
    // Hooks onto a phrase that listingPage writes once per card. If that wording changed, nothing
    // would be replaced and the page would stay small without an error.
    page.html.replace(QStringLiteral("with a weighted base."),
                      QStringLiteral("with a weighted base.") + filler);
    page.name =
        QStringLiteral("wordy listing, %1 cards, %2 KB").arg(cards).arg(page.html.size() / 1024);
    return page;
}

// The model's answer for a listing: one record per card.
gemini::GenerateContentResponse listReply(int cards) {
    // Names, prices and links follow the cards of listingPage, from 0 up, so the answer looks like
    // one read from the page. The colours are the text "null", not a JSON null.
    Json items = Json::array();
    for (int i = 0; i < cards; ++i)
        items.push_back({{"name", toUtf8(QStringLiteral("Lamp model %1").arg(i))},
                         {"price", 40 + i},
                         {"link", toUtf8(QStringLiteral("/products/lamp-%1").arg(i))},
                         {"colours", "null"}});
    // The records are dumped to text first, because the reply carries the model's JSON as a string
    // within its own JSON. Reading the answer thus has to parse twice, and that cost is part of
    // the timing.
    const Json text = Json{{"items", items}}.dump();
    // The depth of the braces decides between object and array: candidates and parts must each
    // come out as an array of one object.
    const Json body = {{"candidates",
                        {{{"content", {{"parts", {{{"text", text}}}}, {"role", "model"}}},
                          {"finishReason", "STOP"}}}}};
    return gemini::GenerateContentResponse::fromJson(body);
}

// The engine's work on one page in list mode outside the model: the page text, the prompt,
// the request's generation settings, then reading and normalising the answer.
void printListMode(const Page& page, int runs) {
    // Must equal the number of cards on the page passed in. It sets both the answer's records and
    // the card numbers that are looked for.
    constexpr int cards = 50;
    const FieldSchema schema{
        {"name", "string"}, {"price", "number"}, {"link", "url"}, {"colours", "string"}};
    const auto reply = listReply(cards);
    std::printf("\nlist mode: %s, %d-record answer, median CPU of %d runs\n", qPrintable(page.name),
                cards, runs);
    std::printf("%-8s %11s %14s %12s %10s %7s %14s\n", "text", "prompt", "cards in prompt",
                "engine ms", "records", "parts", "cards in parts");
    for (const bool lean : {false, true}) {
        std::vector<double> times;
        qsizetype prompt = 0;
        int cardsSent = 0;
        qsizetype records = 0;
        for (int run = 0; run < runs; ++run) {
            // The measured span covers the page text, the prompt, the settings as JSON, and the
            // answer parsed, normalised and written out. The reply itself was built beforehand,
            // outside the timing.
            const double before = cpuMs();
            const QString text = lean ? leanText(page.html) : defaultText(page.html);
            const QString built = GeminiClient::_buildPromptForResponseSchema(text, std::nullopt);
            const std::string request =
                GeminiClient::generationConfig(schema, true).toJson().dump();
            const Json result = GeminiClient::_normalizeListItems(
                GeminiClient::_parseListResponse(reply, schema), schema);
            const QString resultText = compactJson(result);
            // The clock stops before the cards are counted, since searching the prompt for 50
            // names is the benchmark's work and not the engine's.
            times.push_back(cpuMs() - before);
            prompt = built.size();
            records = qsizetype(result.size());
            // Reset in each run, so the count printed is that of the last run and not a sum. The
            // input does not change between runs.
            cardsSent = 0;
            // The character after the number is part of the search: without it "Lamp model 4"
            // would also be found in "Lamp model 49", and a lost card would count as sent.
            for (int i = 0; i < cards; ++i)
                cardsSent += built.contains(QStringLiteral("Lamp model %1<").arg(i)) ||
                             built.contains(QStringLiteral("Lamp model %1]").arg(i));
            // Uses the results whose size is not printed, so a step that gives nothing is noticed.
            if (request.empty() || resultText.isEmpty())
                std::printf("nothing built\n");
        }
        // A list's page is now asked in parts: the cards that reach the model in any of them.
        const QString whole =
            lean ? LeanPageText::render(page.html, GeminiClient::maxListContentLength)
                 : defaultText(page.html);
        // A text within the prompt's limit is one part that spans all of it, and a longer one is
        // split at that limit. The lean text is rendered with the list limit for this, so that it
        // is not first cut to the size of a single prompt.
        const QList<PagePart> parts = whole.size() <= GeminiClient::maxContentLength
                                          ? QList<PagePart>{PagePart{0, whole.size(), whole}}
                                          : PageParts::split(whole, GeminiClient::maxContentLength);
        int cardsInParts = 0;
        // A card counts once even if several parts hold its name, so the figure cannot pass the
        // number of cards.
        for (int i = 0; i < cards; ++i)
            cardsInParts += std::any_of(parts.begin(), parts.end(), [i](const PagePart& part) {
                // The name and the character after it must lie in the same part: a card whose name
                // is split between two parts is not counted.
                return part.text.contains(QStringLiteral("Lamp model %1<").arg(i)) ||
                       part.text.contains(QStringLiteral("Lamp model %1]").arg(i));
            });
        std::sort(times.begin(), times.end());
        std::printf("%-8s %11lld %11d/%-2d %12.2f %10lld %7lld %11d/%-2d\n",
                    lean ? "lean" : "default", qlonglong(prompt), cardsSent, cards,
                    times[times.size() / 2], qlonglong(records), qlonglong(parts.size()),
                    cardsInParts, cards);
    }
}

} // namespace

// Without options it prints the three tables for generated pages. With a corpus folder it hands
// over to realpages instead and prints none of them.
int main(int argc, char* argv[]) {
    int runs = 20;
    QString corpus;
    QString shown;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // The value is consumed with the option. An option that stands last without its value
        // falls through to the run count, where text that is no number becomes 0 and is raised to
        // 1.
        if (argument == QStringLiteral("--corpus") && i + 1 < argc)
            corpus = QString::fromLocal8Bit(argv[++i]);
        else if (argument == QStringLiteral("--show") && i + 1 < argc)
            shown = QString::fromLocal8Bit(argv[++i]);
        else
            runs = std::max(1, argument.toInt());
    }
    // Showing a page needs both options: the name is taken relative to the corpus folder, and
    // --show alone has no effect.
    if (!corpus.isEmpty() && !shown.isEmpty())
        return realpages::show(QDir(corpus).filePath(shown)) ? 0 : 1;
    if (!corpus.isEmpty())
        return realpages::run(corpus) ? 0 : 1;
    std::vector<Page> pages{newsArticle(), productPage(), listingPage()};
    // Has to run before the generated pages are added: those have no main element for grownTo500Kb
    // to repeat.
    for (Page& page : pages)
        page.html500 = grownTo500Kb(page.html);
    // Indexes 0, 1 and 2 give one page of each kind. Their 500 KB form comes from the generator
    // itself, and they carry no values to check.
    for (int index : {0, 1, 2})
        pages.push_back({QStringLiteral("engine bench page %1, 200 KB").arg(index),
                         QString::fromUtf8(benchpages::generatePage(index, 200)),
                         {},
                         QString::fromUtf8(benchpages::generatePage(index, 500))});
    printSizes(pages);
    printTimes(pages, runs);
    // Both pages have 50 cards and about 200 KB, but here the bulk is scripts and styles that can
    // be taken out, while in the second it is the cards' own text. Only the second shows what a
    // limit on the text costs in records.
    printListMode(listingPageOfSize(50, 200), runs);
    printListMode(wordyListingPage(50, 200), runs);
    return 0;
}
