#include "assocsetup/desktop_files.h"

#include "assocsetup/file_types.h"

#include <QList>
#include <QXmlStreamWriter>

namespace vx {

namespace {

// Characters of an Exec argument that only a quoted argument may hold.
bool IsReserved(QChar c) { return QStringLiteral(" \t\n\"'\\><~|&;$*?#()`").contains(c); }

QList<QByteArray> Lines(const QByteArray& text) {
  QList<QByteArray> lines = text.split('\n');
  // A final line break ends the last line; it does not start an empty one.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QByteArray Joined(const QList<QByteArray>& lines) {
  QByteArray text;
  for (const QByteArray& line : lines) text += line + '\n';
  return text;
}

// One `xdg-mime default` step on the lines of mimeapps.list.
QList<QByteArray> WithDefault(const QList<QByteArray>& lines, const QByteArray& entry_line,
                              const QByteArray& prefix) {
  static const QByteArray group = "[Default Applications]";
  QList<QByteArray> out;
  bool in_defaults = false, added = false, found = false;
  int blanks = 0;
  for (QByteArray line : lines) {
    bool held = false;
    if (line.startsWith(group)) {
      in_defaults = true;
      found = true;
    } else if (line.startsWith('[')) {
      if (!added && in_defaults) {
        out.append(entry_line);
        added = true;
      }
      in_defaults = false;
    } else if (line.isEmpty()) {
      // Blank lines wait, so a line added to the group goes before the blanks that end it.
      held = true;
      ++blanks;
    } else if (in_defaults && !added && line.startsWith(prefix)) {
      line = entry_line;
      added = true;
    }
    if (!held) {
      for (; blanks > 0; --blanks) out.append(QByteArray());
      out.append(line);
    }
  }
  if (!added) {
    if (!found) {
      out.append(QByteArray());
      out.append(group);
    }
    out.append(entry_line);
  }
  for (; blanks > 0; --blanks) out.append(QByteArray());
  return out;
}

}  // namespace

QString ExecProgram(const QString& path) {
  if (!path.startsWith('/')) return {};
  bool quote = false;
  for (QChar c : path) {
    // "%" would have to be written "%%", but launchers look for the program before they read
    // it back, and would not find it.
    if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == '%') return {};
    quote = quote || IsReserved(c);
  }
  QString arg;
  if (quote) {
    arg = QStringLiteral("\"");
    for (QChar c : path) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') arg += '\\';
      arg += c;
    }
    arg += '"';
  } else {
    arg = path;
  }
  // The key's value is a string: its backslashes are doubled.
  arg.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
  return arg;
}

QByteArray DesktopEntryText(const QString& exec_program, const QStringList& types) {
  QByteArray text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Version=1.4\n"
      "Name=Vexlora\n"
      "GenericName=CAD Viewer\n"
      "Comment=Look at, measure and publish 3D models and 2D drawings\n";
  text += "Exec=" + exec_program.toUtf8() + " %f\n";
  text += QByteArray("Icon=") + kIconName + "\n";
  text +=
      "Terminal=false\n"
      "Categories=Graphics;3DGraphics;Viewer;\n";
  text += "MimeType=";
  for (const QString& type : types) text += type.toUtf8() + ';';
  text += '\n';
  return text;
}

QStringList DesktopEntryMimeTypes(const QByteArray& entry) {
  QStringList types;
  bool in_entry = false;
  for (QByteArray line : Lines(entry)) {
    line = line.trimmed();
    if (line.startsWith('[')) {
      in_entry = line == "[Desktop Entry]";
    } else if (in_entry && line.startsWith("MimeType")) {
      const int eq = line.indexOf('=');
      if (eq < 0 || line.left(eq).trimmed() != "MimeType") continue;
      for (const QByteArray& t : line.mid(eq + 1).split(';'))
        if (!t.trimmed().isEmpty()) types.append(QString::fromUtf8(t.trimmed()));
    }
  }
  return types;
}

void AddGlobClaims(const QByteArray& globs2, TGlobClaims& claims) {
  for (const QByteArray& line : Lines(globs2)) {
    if (line.startsWith('#')) continue;
    const QList<QByteArray> fields = line.split(':');
    if (fields.size() < 3) continue;
    claims.emplace(QString::fromUtf8(fields[2]).toLower(), QString::fromUtf8(fields[1]));
  }
}

QByteArray MimePackageText(const QStringList& types, const TGlobClaims& claims) {
  QByteArray text;
  QXmlStreamWriter w(&text);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(2);
  w.writeStartDocument();
  w.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
  w.writeStartElement(QStringLiteral("mime-info"));
  for (const QString& type : types) {
    const TMimeTypeInfo* info = FindMimeTypeInfo(type.toStdString());
    if (!info) continue;
    // The globs this type gets from us, with their weight (0: the usual one).
    QList<std::pair<QString, int>> globs;
    for (const TFileTypeRow& row : FileTypeRows()) {
      for (const TAssocExtension& e : row.Extensions) {
        if (!e.AddGlob || !e.MimeType || type != QLatin1String(e.MimeType)) continue;
        const QString pattern = QStringLiteral("*") + QLatin1String(e.Suffix);
        bool others = false;
        const auto [from, to] = claims.equal_range(pattern);
        for (auto it = from; it != to; ++it) others = others || it->second != type;
        if (!others)
          globs.append({pattern, 0});
        else if (!info->Magic.empty())
          globs.append({pattern, kSharedGlobWeight});
      }
    }
    if (!info->Comment && globs.isEmpty()) continue;
    w.writeStartElement(QStringLiteral("mime-type"));
    w.writeAttribute(QStringLiteral("type"), type);
    if (info->Comment) {
      w.writeTextElement(QStringLiteral("comment"), QString::fromUtf8(info->Comment));
      if (info->SubClassOf) {
        w.writeEmptyElement(QStringLiteral("sub-class-of"));
        w.writeAttribute(QStringLiteral("type"), QString::fromUtf8(info->SubClassOf));
      }
      w.writeEmptyElement(QStringLiteral("icon"));
      w.writeAttribute(QStringLiteral("name"), QString::fromUtf8(kIconName));
      if (!info->Magic.empty()) {
        w.writeStartElement(QStringLiteral("magic"));
        for (const TMimeMatch& m : info->Magic) {
          w.writeEmptyElement(QStringLiteral("match"));
          w.writeAttribute(QStringLiteral("type"), QStringLiteral("string"));
          w.writeAttribute(QStringLiteral("value"), QString::fromUtf8(m.Value));
          w.writeAttribute(QStringLiteral("offset"), QString::fromUtf8(m.Offset));
        }
        w.writeEndElement();
      }
    }
    for (const auto& [pattern, weight] : globs) {
      w.writeEmptyElement(QStringLiteral("glob"));
      w.writeAttribute(QStringLiteral("pattern"), pattern);
      if (weight) w.writeAttribute(QStringLiteral("weight"), QString::number(weight));
    }
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndDocument();
  return text;
}

QByteArray WithDefaults(const QByteArray& mimeapps, const QStringList& types,
                        const QString& desktop_id) {
  QList<QByteArray> lines = Lines(mimeapps);
  for (const QString& type : types) {
    const QByteArray prefix = type.toUtf8() + '=';
    lines = WithDefault(lines, prefix + desktop_id.toUtf8(), prefix);
  }
  return Joined(lines);
}

}  // namespace vx
