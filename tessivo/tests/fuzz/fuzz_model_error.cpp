// An error answer of the model's API: its body with RetryInfo, QuotaFailure and ErrorInfo
// details, and its Retry-After header. The first line of the input is the header, the rest the
// body.
#include "ai/gemini/gemini_rest_client.h"
#include "ai/retry_policy.h"
#include "fuzz_input.h"

using namespace tessivo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::bytes(data, size);
    const size_t lineEnd = std::min(input.find('\n'), input.size());
    const QByteArray header(input.data(), qsizetype(lineEnd));
    const QByteArray body =
        QByteArray(input.substr(std::min(lineEnd + 1, input.size())).data(),
                   qsizetype(input.size() - std::min(lineEnd + 1, input.size())));
    gemini::RetryAdvice advice;
    advice.retryAfter = gemini::retryAfterOf(header);
    gemini::parseDuration(QString::fromLatin1(header));
    const int status = size > 0 && data[0] % 2 ? 429 : 503;
    gemini::errorFromBody(status, QStringLiteral("Too Many Requests"), body, advice);
    return 0;
}
