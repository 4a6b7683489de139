// Fuzz target: the records file's reader on arbitrary bytes. Whatever the
// bytes, a refusal is one printable line naming its line and leaves the
// records empty; what is accepted is in range and writes back to the same
// records.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "records.h"

namespace
{

void check_in_range(const RECORDS &records)
{
    if (records.reached < 0 || records.reached > RECORD_LEVELS || records.best_game < 0 ||
        records.score_count < 0 || records.score_count > RECORD_SCORES)
        abort();
    for (int level = 0; level <= RECORD_LEVELS; level++)
        if (records.best_level[level] < 0 || (level == 0 && records.best_level[0]))
            abort();
    for (int i = 0; i < records.score_count; i++) {
        const RECORD_SCORE &entry = records.scores[i];
        if (entry.score < 0 || entry.level < 1 || entry.level > RECORD_LEVELS ||
            (i > 0 && records.scores[i - 1].score < entry.score))
            abort();
    }
}

void check_error(const std::string &error)
{
    if (error.rfind("line ", 0) != 0 || error.size() > 120)
        abort();
    for (char c : error)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127)
            abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    RECORDS records;
    std::string error;
    if (!records_parse(text, &records, &error)) {
        check_error(error);
        if (records.reached || records.score_count || records.best_game)
            abort();
        return 0;
    }
    check_in_range(records);
    RECORDS back;
    std::string again = records_format(records);
    if (!records_parse(again, &back, &error) || records_format(back) != again)
        abort();
    return 0;
}
