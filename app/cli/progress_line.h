// The one status line of a command-line run that reads several computers:
// "Read 37 of 200 computers, 2 failed", rewritten in place on a console so
// that a person at it sees the run move, and never written into a file or a
// pipe, where a script would take it for output.
#pragma once

#include <windows.h>

// Where the line goes.
class ProgressConsole {
public:
    virtual ~ProgressConsole() = default;
    virtual void Write(const wchar_t* text, int length) = 0;
};

// Standard error when it is a console.
class StandardErrorConsole : public ProgressConsole {
public:
    StandardErrorConsole();
    bool IsConsole() const { return console_ != nullptr; }
    void Write(const wchar_t* text, int length) override;

private:
    HANDLE console_ = nullptr;
};

// A rewrite at most this often.
constexpr DWORD kProgressIntervalMs = 200;

class ProgressLine {
public:
    // console: null for a run that shows no progress.
    explicit ProgressLine(ProgressConsole* console) : console_(console) {}
    ~ProgressLine() { Clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // tick: GetTickCount's now. Rewrites the line when its text changed and
    // the last rewrite is kProgressIntervalMs ago (or there is no line).
    void Show(int done, int total, int failed, DWORD tick);
    // Blanks the line and puts the cursor at its start, before another line
    // is written and at the end of the run.
    void Clear();

private:
    ProgressConsole* console_;
    wchar_t shown_[128] = {};
    int shownLength_ = 0;  // the characters on the console now; 0: no line
    bool written_ = false; // a line was written once: lastTick_ counts
    DWORD lastTick_ = 0;
};
