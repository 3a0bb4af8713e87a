// "/savelangfile": the translation file template, written from the
// program's own resources (see settings/language_file.h for the file).
#pragma once

// Writes every menu, dialog (except the exception report) and string of the
// program's resources into the translation file beside the program, adding
// only keys that have no value yet and refreshing "Version". A new file is
// created as UTF-16 so that any script survives.
void WriteLanguageTemplate();
// The same into the file at path.
void WriteLanguageTemplateTo(const wchar_t* path);
