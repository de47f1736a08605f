// A result text through the result viewer: its number-keeping JSON reader and the rows drawn
// from it, each row's copy texts included.
#include "fuzz_input.h"
#include "presentation/widgets/result_rows_model.h"

#include <tessivo/json_text.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzz::utf8(fuzz::bytes(data, size));
    try {
        veltrane::ResultRowsModel::displayText(
            veltrane::ResultRowsModel::parseKeepingNumbers(text));
    } catch (const tessivo::Json::exception&) {
    }
    veltrane::ResultRowsModel rows;
    rows.setText(text);
    for (int row = 0; row < rows.rowCount(); ++row) {
        rows.valueText(row);
        rows.jsonText(row);
    }
    return 0;
}
