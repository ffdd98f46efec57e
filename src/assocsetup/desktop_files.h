// The texts the association tool writes for the desktop: the desktop entry that starts the
// viewer, the shared-mime-info package of its file types and the defaults of mimeapps.list.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>

namespace vx {

inline constexpr char kDesktopId[] = "vexlora.desktop";
inline constexpr char kIconName[] = "vexlora";

// `path` as the program of a desktop entry's Exec key: quoted when it holds a character the
// launcher reads as its own, then escaped for the key's string value. Empty when the path cannot
// be written there (a control character, or a "%") or is not absolute.
QString ExecProgram(const QString& path);

// The desktop entry of the viewer: `exec_program` (from ExecProgram) opens one file, and the
// entry offers itself for `types`.
QByteArray DesktopEntryText(const QString& exec_program, const QStringList& types);
// The types of the MimeType key of an entry's [Desktop Entry] group.
QStringList DesktopEntryMimeTypes(const QByteArray& entry);

// The types that installed MIME databases give each glob pattern (patterns in lower case).
using TGlobClaims = std::multimap<QString, QString>;
// Adds the patterns of a mime/globs2 file ("weight:type:pattern[:flags]" lines).
void AddGlobClaims(const QByteArray& globs2, TGlobClaims& claims);

// The shared-mime-info package for `types`: our own types declared with their globs, comment,
// content matches and icon; the standard types only given the globs they lack. A glob that
// another type holds is left out, or, where the type has a content match, weighted low so
// that the content decides.
QByteArray MimePackageText(const QStringList& types, const TGlobClaims& claims);

// mimeapps.list with `desktop_id` made the default of each of `types`, as `xdg-mime default`
// writes it one type after the other: the type's line in [Default Applications] replaced or
// added at the group's end, the group added at the end when there is none, every other line
// kept as it was.
QByteArray WithDefaults(const QByteArray& mimeapps, const QStringList& types,
                        const QString& desktop_id);

}  // namespace vx
