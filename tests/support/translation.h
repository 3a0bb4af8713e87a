// A translation file of the source tree in use for one test: the texts
// read before are cached in the built-in language, so they are forgotten
// first, and again at the end, so that the next test reads its own.
#pragma once

#include <string>

#include "settings/language_file.h"
#include "tests/support/files.h"

class ScopedTranslation {
public:
    // language: the folder under translations/ ("de"). Loaded() tells
    // whether the source tree's file could be found.
    explicit ScopedTranslation(const wchar_t* language) : path_(SourceTranslationPath(language))
    {
        UnloadLanguageFile();
        if (!path_.empty())
            LoadLanguageFileFrom(path_.c_str());
    }
    ~ScopedTranslation() { UnloadLanguageFile(); }
    ScopedTranslation(const ScopedTranslation&) = delete;
    ScopedTranslation& operator=(const ScopedTranslation&) = delete;

    bool Loaded() const { return !path_.empty(); }

private:
    std::wstring path_;
};
