// Any page, however crafted, searched for its next page. A first line that starts with "http"
// is the page's address; other inputs are read from one of a few listing addresses. A next page
// is always an absolute http(s) address with a host and no fragment, one that the fetcher's
// strict parser takes, and never the page's own address.
#include "fuzz_input.h"
#include "utils/next_page.h"
#include "utils/uri.h"

#include <QUrl>

#include <array>
#include <cstdlib>

using namespace tessivo;

namespace {

const std::array<QString, 3> listings{
    QStringLiteral("https://shop.example/list?page=2"),
    QStringLiteral("https://blog.example/news/page/3/"),
    QStringLiteral("http://shop.example/c/lamps?sort=price&p=1"),
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view html = fuzz::bytes(data, size);
    QString pageUrl = listings[size % listings.size()];
    if (html.substr(0, 4) == "http") {
        const size_t lineEnd = std::min(html.find('\n'), html.size());
        pageUrl = fuzz::utf8(html.substr(0, lineEnd));
        html.remove_prefix(std::min(lineEnd + 1, html.size()));
    }
    const std::optional<QString> next = NextPage::find(fuzz::utf8(html), pageUrl);
    if (!next)
        return 0;
    const UriReference uri = parseUriReference(*next); // a throw ends the run as a finding
    if ((uri.scheme != u"http" && uri.scheme != u"https") || !uri.hasAuthority ||
        uri.host.isEmpty() || uri.fragment || !QUrl(*next, QUrl::StrictMode).isValid() ||
        *next == pageUrl)
        std::abort();
    return 0;
}
