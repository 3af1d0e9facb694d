#pragma once

// Copies source into destination with a backslash before every backslash and double quote, so
// it can stand inside a quoted script string. destination holds 2 * strlen(source) + 1 bytes.
void escapeScriptString(char *destination, const char *source);

// The file name within path: what follows its last colon or backslash, or the whole path.
const char *fileNamePart(const char *path);
