// Fuzz target: the records file's reader on arbitrary bytes. Whatever the
// bytes, a refusal is one printable line naming its line and leaves the
// records empty; what is accepted is in range and writes back to the same
// records. A refused file's salvage keeps every line that reads as a record
// by itself, keeps nothing else, and writes back as a whole file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// The records format writes back unchanged through the strict reader.
void check_writes_back(const RECORDS &records)
{
    RECORDS back;
    std::string error;
    std::string again = records_format(records);
    if (!records_parse(again, &back, &error) || records_format(back) != again)
        abort();
}

// Each whole line of text (a line feed after it, a carriage return before
// that dropped) that the strict reader takes as a file's only record.
std::vector<RECORDS> lines_that_read(const std::string &text)
{
    std::vector<RECORDS> read;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        RECORDS one;
        std::string error;
        if (records_parse("snowgame records 1\n" + line + "\nend\n", &one, &error))
            read.push_back(one);
    }
    return read;
}

bool in_table(const RECORDS &records, const RECORD_SCORE &entry)
{
    for (int i = 0; i < records.score_count; i++)
        if (records.scores[i].score == entry.score && records.scores[i].level == entry.level &&
            strcmp(records.scores[i].name, entry.name) == 0)
            return true;
    return false;
}

// The salvage keeps each line that reads by itself, the better of two for
// one record, and nothing that no line holds.
void check_salvage(const std::string &text)
{
    RECORDS kept;
    int count = records_salvage(text, &kept);
    check_in_range(kept);
    check_writes_back(kept);
    std::vector<RECORDS> lines = lines_that_read(text);
    if (count != static_cast<int>(lines.size()))
        abort();
    int reached = 0, scores = 0;
    for (const RECORDS &one : lines) {
        reached = one.reached > reached ? one.reached : reached;
        for (int level = 1; level <= RECORD_LEVELS; level++)
            if (one.best_level[level] &&
                (!kept.best_level[level] || kept.best_level[level] > one.best_level[level]))
                abort();
        if (one.best_game && (!kept.best_game || kept.best_game > one.best_game))
            abort();
        if (one.score_count) {
            const RECORD_SCORE &entry = one.scores[0];
            scores++;
            bool beaten =
                kept.score_count == RECORD_SCORES && kept.scores[RECORD_SCORES - 1].score >= entry.score;
            if (kept.reached < entry.level || (!in_table(kept, entry) && !beaten))
                abort();
        }
    }
    if (kept.reached < reached || (scores < RECORD_SCORES && kept.score_count != scores))
        abort();
    for (int level = 1; level <= RECORD_LEVELS; level++) {
        if (!kept.best_level[level])
            continue;
        bool written = false;
        for (const RECORDS &one : lines)
            written = written || one.best_level[level] == kept.best_level[level];
        if (!written || kept.reached < (level < RECORD_LEVELS ? level + 1 : level))
            abort(); // a time no line holds, or a level finished and the next not reached
    }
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
        check_salvage(text);
        return 0;
    }
    check_in_range(records);
    check_writes_back(records);
    return 0;
}
