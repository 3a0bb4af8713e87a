/*
 * Runs a fuzz target over a corpus folder. Every corpus file is fed once, in sorted name order;
 * after that come mutated inputs drawn from a seeded splitmix64 generator, until an iteration
 * count or time limit is reached. Before each call the input is written to a "running" file, then
 * the target is called through CallGuarded, and GuardedBuffer places the data so it ends right at
 * a no-access page. The first fault or reported problem writes the input under a name carrying the
 * target, seed and index, prints the report, and exits with 1. A clean run deletes the running
 * file and returns 0.
 */
#include "fuzz_harness.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <algorithm>

#include "tests/support/files.h"
#include "tests/support/text.h"
#include "ui/crash_report.h"
#include "ui/guard.h"

namespace {

// InsertRun and line duplication consult this 4 MiB limit before growing an input.
constexpr size_t kLongestInput = 4u << 20;  // mutations stop growing an input here

uint64_t ParseNumber(const wchar_t* text)
{
    // Base-10 parse; text that is not a number gives 0, so "--iterations abc" runs only the seeds.
    return wcstoull(text, nullptr, 10);
}

// Inserts a run of one byte (or of one UTF-16 unit when the input is wide).
void InsertRun(FuzzRandom& random, Bytes& data)
{
    // The lengths straddle power-of-two boundaries (255/256, 4095/4096), plus 65537 and 1 MiB.
    static const size_t kLengths[] = {17, 255, 256, 4095, 4096, 65537, 1u << 20};
    size_t length = kLengths[random.Below(sizeof(kLengths) / sizeof(kLengths[0]))];
    // A run that would push the input past the limit shrinks to 300 bytes.
    if (data.size() + length > kLongestInput)
        length = 300;
    static const unsigned char kFill[] = {'x', '%', '"', '\\', ' ', '\t', '9', 0xFF, 0x00, '<', '\n'};
    // sizeof of an unsigned char array equals its element count.
    const unsigned char fill = kFill[random.Below(sizeof(kFill))];
    // The position ranges over 0..size, so a run can also be appended at the end.
    const size_t at = data.empty() ? 0 : random.Below(data.size() + 1);
    data.insert(data.begin() + static_cast<ptrdiff_t>(at), length, fill);
}

// Writes little-endian UTF-16, optionally after the FF FE mark that InputAsText recognises.
Bytes Utf16From(const std::wstring& text, bool mark)
{
    Bytes out;
    if (mark) {
        out.push_back(0xFF);
        out.push_back(0xFE);
    }
    for (wchar_t unit : text) {
        out.push_back(static_cast<unsigned char>(unit & 0xFF));
        out.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return out;
}

// The mark is EF BB BF; empty text yields only the mark, or nothing.
Bytes Utf8From(const std::wstring& text, bool mark)
{
    Bytes out;
    if (mark) {
        out.push_back(0xEF);
        out.push_back(0xBB);
        out.push_back(0xBF);
    }
    if (text.empty())
        return out;
    // The first call with a null buffer returns the size needed; the second call converts into the
    // space just appended after the mark.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    if (bytes <= 0)
        return out;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(bytes));
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                        reinterpret_cast<char*>(out.data() + start), bytes, nullptr, nullptr);
    return out;
}

void MutateOnce(FuzzRandom& random, Bytes& data, const Bytes& other)
{
    // Nine choices, and cases 0 and 1 both flip a bit, so a bit flip has a 2/9 chance.
    switch (random.Below(9)) {
    case 0:  // flip a bit
    case 1:
        if (!data.empty())
            data[random.Below(data.size())] ^= static_cast<unsigned char>(1u << random.Below(8));
        break;
    case 2: {  // a byte that means something to a parser
        static const unsigned char kBytes[] = {0, '\r', '\n', '\t', '"', '=', '[', ']', '%', '-', '~', '/',
                                               0x7F, 0x80, 0xC0, 0xFF, ';', '#', ','};
        if (!data.empty())
            data[random.Below(data.size())] = kBytes[random.Below(sizeof(kBytes))];
        break;
    }
    case 3:  // truncate
        // The new size is below the old one, so a truncation always removes at least one byte.
        if (!data.empty())
            data.resize(random.Below(data.size()));
        break;
    case 4: {  // splice: a piece of the other input over the rest
        if (other.empty())
            break;
        const size_t from = random.Below(other.size());
        // length is at least 1 and from + length never passes other.size(); data is cut at `at`
        // and the piece is appended, e.g. 10 bytes cut at 4 keep 4 bytes plus the piece.
        const size_t length = 1 + random.Below(other.size() - from);
        const size_t at = data.empty() ? 0 : random.Below(data.size());
        data.resize(std::min(at, data.size()));
        data.insert(data.end(), other.begin() + static_cast<ptrdiff_t>(from),
                    other.begin() + static_cast<ptrdiff_t>(from + length));
        break;
    }
    case 5:
        InsertRun(random, data);
        break;
    case 6: {  // encoding switch
        // The bytes are decoded first, so the same text is re-encoded rather than reinterpreting
        // the raw bytes.
        const std::wstring text = InputAsText(data);
        switch (random.Below(3)) {
        case 0: data = Utf16From(text, true); break;
        case 1: data = Utf16From(text, false); break;
        default: data = Utf8From(text, true); break;
        }
        break;
    }
    case 7: {  // a lone surrogate in UTF-16 text
        std::wstring text = InputAsText(data);
        const size_t at = text.empty() ? 0 : random.Below(text.size() + 1);
        text.insert(at, 1, random.OneIn(2) ? static_cast<wchar_t>(0xD800) : static_cast<wchar_t>(0xDFFF));
        // Two times in three the FF FE mark is written; unmarked output relies on InputAsText's
        // zero-byte test to be read back as UTF-16.
        data = Utf16From(text, !random.OneIn(3));
        break;
    }
    default: {  // duplicate a line
        if (data.empty())
            break;
        const size_t at = random.Below(data.size());
        size_t start = at;
        // Walks back and forward to the line holding `at`, including its '\n'; the copy goes right
        // after it, e.g. "ab\ncd" with at 1 becomes "ab\nab\ncd".
        while (start > 0 && data[start - 1] != '\n')
            --start;
        size_t end = at;
        while (end < data.size() && data[end] != '\n')
            ++end;
        if (end < data.size())
            ++end;
        if (data.size() + (end - start) <= kLongestInput) {
            const Bytes line(data.begin() + static_cast<ptrdiff_t>(start), data.begin() + static_cast<ptrdiff_t>(end));
            data.insert(data.begin() + static_cast<ptrdiff_t>(end), line.begin(), line.end());
        }
        break;
    }
    }
}

std::vector<std::pair<std::wstring, Bytes>> ReadCorpus(const std::wstring& folder)
{
    std::vector<std::pair<std::wstring, Bytes>> corpus;
    for (const std::wstring& name : FilesMatching(folder, L"*")) {
        const std::string bytes = ReadFileBytes(folder + L"\\" + name);
        corpus.emplace_back(name, Bytes(bytes.begin(), bytes.end()));
    }
    // File order is not the same everywhere; the seed must mean the same inputs.
    std::sort(corpus.begin(), corpus.end());
    return corpus;
}

// CallGuarded passes on a single context pointer, so the target and its input travel together in
// this struct.
struct GuardedRun {
    FuzzTarget target;
    FuzzInput* input;
};

LRESULT CallTarget(void* context)
{
    GuardedRun* run = static_cast<GuardedRun*>(context);
    run->target(*run->input);
    return 0;
}

}  // namespace

// The state advances by a fixed constant on each call, so the whole sequence follows from the
// seed.
uint64_t FuzzRandom::Next()
{
    // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

Bytes Mutate(FuzzRandom& random, const Bytes& base, const Bytes& other)
{
    Bytes data = base;
    // Applies one to four mutations to a copy of the base input.
    const size_t steps = 1 + random.Below(4);
    for (size_t i = 0; i < steps; ++i)
        MutateOnce(random, data, other);
    return data;
}

std::wstring InputAsText(const Bytes& input)
{
    // Counts zero bytes at odd offsets, where ASCII encoded as UTF-16LE has its high bytes. The
    // threshold needs about half of those odd bytes to be zero: in 8 bytes, 2 zeros give 8 >= 8,
    // so they are read as UTF-16.
    size_t zeroOdd = 0;
    for (size_t i = 1; i < input.size(); i += 2)
        zeroOdd += input[i] == 0;
    const bool marked16 = input.size() >= 2 && input[0] == 0xFF && input[1] == 0xFE;
    if (marked16 || (input.size() >= 4 && zeroOdd * 4 >= input.size())) {
        std::wstring text;
        // An odd trailing byte is dropped.
        for (size_t i = marked16 ? 2 : 0; i + 1 < input.size(); i += 2)
            text.push_back(static_cast<wchar_t>(input[i] | (input[i + 1] << 8)));
        return text;
    }
    size_t start = 0;
    if (input.size() >= 3 && input[0] == 0xEF && input[1] == 0xBB && input[2] == 0xBF)
        start = 3;
    if (start >= input.size())
        return std::wstring();
    const char* bytes = reinterpret_cast<const char*>(input.data() + start);
    const int count = static_cast<int>(input.size() - start);
    const int units = MultiByteToWideChar(CP_UTF8, 0, bytes, count, nullptr, 0);
    std::wstring text(static_cast<size_t>(units), L'\0');
    if (units > 0)
        MultiByteToWideChar(CP_UTF8, 0, bytes, count, &text[0], units);
    return text;
}

GuardedBuffer::~GuardedBuffer()
{
    if (base_)
        VirtualFree(base_, 0, MEM_RELEASE);
}

unsigned char* GuardedBuffer::Reserve(size_t size)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t page = info.dwPageSize;
    // Rounds up to whole pages: with 4096-byte pages, a 5000-byte request gives 8192 readable
    // bytes.
    const size_t readable = (size + page - 1) / page * page;
    // An existing mapping is reused while it is large enough, so the buffer only ever grows.
    if (!base_ || readable > readable_) {
        if (base_)
            VirtualFree(base_, 0, MEM_RELEASE);
        base_ = static_cast<unsigned char*>(
            VirtualAlloc(nullptr, readable + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (!base_) {
            readable_ = 0;
            return nullptr;
        }
        readable_ = readable;
        DWORD previous = 0;
        // The extra page after the readable span becomes no-access, so reading one byte past the
        // data faults.
        VirtualProtect(base_ + readable_, page, PAGE_NOACCESS, &previous);
    }
    // Returns an address where the data ends exactly at the guard page: with 8192 readable bytes
    // and size 5000 that is offset 3192.
    return base_ + readable_ - size;
}

const unsigned char* GuardedBuffer::Place(const Bytes& bytes)
{
    unsigned char* at = Reserve(bytes.size());
    // For empty input the pointer is the start of the guard page, so any read through it faults.
    if (at && !bytes.empty())
        memcpy(at, bytes.data(), bytes.size());
    return at;
}

const wchar_t* GuardedBuffer::PlaceText(const std::wstring& text)
{
    // The size includes the terminating null, which becomes the last readable unit.
    const size_t size = (text.size() + 1) * sizeof(wchar_t);
    unsigned char* at = Reserve(size);
    if (!at)
        return nullptr;
    memcpy(at, text.c_str(), size);
    return reinterpret_cast<const wchar_t*>(at);
}

bool WriteBytesToFile(const std::wstring& path, const Bytes& bytes)
{
    return WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

int RunFuzzer(int argc, wchar_t** argv, const wchar_t* targetName, FuzzTarget target)
{
    if (argc < 2) {
        fprintf(stderr, "usage: fuzz_%ls CORPUS_FOLDER [--iterations N] [--seconds S] [--seed N] [--findings FOLDER]\n",
                targetName);
        return 2;
    }
    const std::wstring corpusFolder = argv[1];
    uint64_t iterations = 0;
    uint64_t seconds = 0;
    uint64_t seed = 1;
    std::wstring findings = L".";
    // Options come in name/value pairs; unknown names and a final name without a value are
    // ignored.
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!wcscmp(argv[i], L"--iterations"))
            iterations = ParseNumber(argv[i + 1]);
        else if (!wcscmp(argv[i], L"--seconds"))
            seconds = ParseNumber(argv[i + 1]);
        else if (!wcscmp(argv[i], L"--seed"))
            seed = ParseNumber(argv[i + 1]);
        else if (!wcscmp(argv[i], L"--findings"))
            findings = argv[i + 1];
    }
    const auto corpus = ReadCorpus(corpusFolder);
    if (corpus.empty()) {
        fprintf(stderr, "fuzz_%ls: no corpus files in %ls\n", targetName, corpusFolder.c_str());
        return 2;
    }

    const TestFolder work((std::wstring(L"fuzz-") + targetName).c_str());
    GuardedBuffer guarded;
    FuzzRandom random(seed);
    const ULONGLONG started = GetTickCount64();
    uint64_t runs = 0;
    int result = 0;
    for (uint64_t n = 0;; ++n) {
        // The first corpus.size() runs are the seeds unchanged, and the limits count only mutated
        // inputs. A nonzero --seconds takes precedence over --iterations; with neither given, only
        // the seeds run.
        const bool seedInput = n < corpus.size();
        if (!seedInput) {
            const uint64_t mutated = n - corpus.size();
            if (seconds ? GetTickCount64() - started >= seconds * 1000 : mutated >= iterations)
                break;
        }
        // The base and the splice source are drawn independently and may be the same file.
        Bytes bytes = seedInput ? corpus[n].second
                                : Mutate(random, corpus[random.Below(corpus.size())].second,
                                         corpus[random.Below(corpus.size())].second);
        // A hang leaves no report: the input it hangs on is kept here.
        WriteBytesToFile(findings + L"\\" + targetName + L"-running.bin", bytes);
        // The guarded buffer is shared across runs, and the problem text starts empty for each
        // input.
        FuzzInput input{bytes, guarded, work.Path(), std::string()};
        GuardedRun run{target, &input};
        LRESULT ignored = 0;
        // CallGuarded returns true when the target faulted; the LRESULT from CallTarget is not
        // used.
        const bool faulted = CallGuarded(&CallTarget, &run, &ignored);
        ++runs;
        if (!faulted && input.problem.empty())
            continue;

        wchar_t name[128];
        // n counts seed inputs too, so the seed and n together name the input that a rerun with
        // --seed reaches at the same step.
        swprintf(name, 128, L"\\%ls-%llu-%llu.bin", targetName, static_cast<unsigned long long>(seed),
                 static_cast<unsigned long long>(n));
        const std::wstring file = findings + name;
        WriteBytesToFile(file, bytes);
        printf("fuzz_%ls: fault in input %llu (%ls), seed %llu, written to %ls\n", targetName,
               static_cast<unsigned long long>(n), seedInput ? corpus[n].first.c_str() : L"mutated",
               static_cast<unsigned long long>(seed), file.c_str());
        if (faulted) {
            static wchar_t report[kReportChars];
            FormatSavedExceptionReport(report, kReportChars);
            printf("%s\n", ToUtf8(report).c_str());
        } else {
            printf("%s\n", input.problem.c_str());
        }
        result = 1;
        break;
    }
    if (result == 0)
        printf("fuzz_%ls: %llu inputs (%zu seeds), seed %llu: no fault\n", targetName,
               static_cast<unsigned long long>(runs), corpus.size(), static_cast<unsigned long long>(seed));
    fflush(stdout);
    // Only a clean run deletes the running file; after a finding it keeps a copy of the failing
    // bytes.
    if (result == 0)
        DeleteFileW((findings + L"\\" + targetName + L"-running.bin").c_str());
    return result;
}
