#include "tools/udbtool/UdbTool.h"

#include "db/udbCreate.h"
#include "db/udbDatabase.h"
#include "db/udbFileCheck.h"
#include "platform/rtl/CodePage.h"

#include <fstream>
#include <sstream>

namespace udbtool {

namespace {

const char* const Usage =
    "usage: udbtool chat [FILE]        create the chat client's database (default data.udb)\n"
    "       udbtool create FILE DESCRIPTION [--key KEY] [--ascii]\n"
    "                                  create a database from a table description\n"
    "       udbtool list FILE [--key KEY | --chat]\n"
    "                                  the names of its tables\n"
    "       udbtool dump FILE TABLE [INDEX] [--key KEY | --chat]\n"
    "                                  a table's rows in the order of an index\n"
    "       udbtool set FILE TABLE FIELD=VALUE... [--key KEY | --chat]\n"
    "                                  write the fields of a table's first row\n"
    "                                  (a new row when it has none); UTF-8 values\n"
    "       udbtool check FILE [--key KEY | --chat]\n"
    "                                  check the whole file: maps, chains, every\n"
    "                                  table through every index\n";

struct TArguments {
    std::vector<std::string> Words;
    std::string Key;
    bool Ascii = false;
};

bool Parse(const std::vector<std::string>& args, TArguments& parsed) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--key" && i + 1 < args.size())
            parsed.Key = args[++i];
        else if (arg == "--chat")
            parsed.Key = udb::ChatMasterKey;
        else if (arg == "--ascii")
            parsed.Ascii = true;
        else if (arg.rfind("--", 0) == 0)
            return false;
        else
            parsed.Words.push_back(arg);
    }
    return true;
}

// A stored text for a terminal: UTF-8, one line, control characters escaped.
std::string Printable(const std::string& ansi) {
    std::string out;
    for (char c : rtl::AnsiToUtf8(ansi)) {
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (byte < 32 || byte == 127) {
                const char* hex = "0123456789ABCDEF";
                out += "\\x";
                out += hex[byte >> 4];
                out += hex[byte & 15];
            } else {
                out += c;
            }
        }
    }
    return out;
}

// An engine message on one line: its line breaks become spaces.
std::string OneLine(const std::string& message) {
    std::string line;
    for (char c : message)
        if (c != '\r') line += c == '\n' ? ' ' : c;
    return Printable(line);
}

std::unique_ptr<udb::TUdbDataBase> Connect(const std::string& file, const std::string& key) {
    auto db = std::make_unique<udb::TUdbDataBase>();
    db->SetDataBaseName(file);
    db->BeforeLogin = [key](udb::TUdbDataBase&, std::string&, std::string&,
                            std::string& masterKey) { masterKey = key; };
    db->Open();
    return db;
}

int Create(const TArguments& a, std::ostream& err) {
    std::ifstream in(a.Words[2], std::ios::binary);
    if (!in) {
        err << "udbtool: cannot read " << a.Words[2] << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    udb::TUdbCreateOptions options;
    std::string file = a.Words[1];
    options.DatabaseName = file.substr(file.find_last_of('/') + 1);
    options.MasterKey = a.Key;
    options.ProtectionLevel = a.Key.empty() ? 0 : 1;
    options.SortOrder = a.Ascii ? udb::soASCII : udb::soANSI;
    udb::CreateUdbDatabase(file, options, udb::ParseTableDescriptions(text.str()));
    return 0;
}

int List(const TArguments& a, std::ostream& out) {
    auto db = Connect(a.Words[1], a.Key);
    std::vector<std::string> names;
    db->GetTableNames(names, false);
    for (const std::string& name : names)
        out << Printable(name) << "\n";
    return 0;
}

// The table a command names (FILE TABLE), open on its own connection.
struct TOpenedTable {
    explicit TOpenedTable(const TArguments& a) : Db(Connect(a.Words[1], a.Key)) {
        Table.SetDataBase(Db.get());
        Table.SetTableName(a.Words[2]);
        Table.Open();
    }
    std::unique_ptr<udb::TUdbDataBase> Db;
    udb::TUdbTable Table;
};

int Dump(const TArguments& a, std::ostream& out) {
    TOpenedTable opened(a);
    udb::TUdbTable& table = opened.Table;
    if (a.Words.size() > 3) table.SetIndexName(a.Words[3]);
    const char* separator = "";
    for (const auto& field : table.Fields()) {
        out << separator << Printable(field->FieldName);
        separator = "\t";
    }
    out << "\n";
    for (table.First(); !table.Eof(); table.Next()) {
        separator = "";
        for (const auto& field : table.Fields()) {
            out << separator << Printable(field->GetAsString());
            separator = "\t";
        }
        out << "\n";
    }
    return 0;
}

// Writes FIELD=VALUE pairs into the first row of a table, or into a new
// row when the table is empty: a settings row edited from a script.
int Set(const TArguments& a, std::ostream& err) {
    TOpenedTable opened(a);
    udb::TUdbTable& table = opened.Table;
    table.First();
    table.Edit(); // an empty table appends
    for (size_t i = 3; i < a.Words.size(); ++i) {
        const std::string& pair = a.Words[i];
        const size_t equals = pair.find('=');
        if (equals == std::string::npos || equals == 0) {
            table.Cancel();
            err << "udbtool: not FIELD=VALUE: " << pair << "\n";
            return 2;
        }
        table.FieldByName(pair.substr(0, equals))
            ->SetAsString(rtl::Utf8ToAnsi(pair.substr(equals + 1)));
    }
    table.Post();
    return 0;
}

int Check(const TArguments& a, std::ostream& out) {
    auto db = Connect(a.Words[1], a.Key);
    std::vector<std::string> findings = udb::CheckDatabaseFile(*db);
    for (const std::string& finding : findings)
        out << OneLine(finding) << "\n";
    if (findings.empty()) out << "no problems found\n";
    return findings.empty() ? 0 : 3;
}

} // namespace

int RunUdbTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    TArguments a;
    bool valid = Parse(args, a) && !a.Words.empty();
    const std::string command = valid ? a.Words[0] : std::string();
    size_t count = a.Words.size();
    valid = valid &&
            ((command == "chat" && count <= 2) || (command == "create" && count == 3) ||
             ((command == "list" || command == "check") && count == 2) ||
             (command == "dump" && (count == 3 || count == 4)) || (command == "set" && count >= 4));
    if (!valid) {
        err << Usage;
        return 2;
    }
    try {
        if (command == "chat") {
            udb::CreateChatDatabase(count == 2 ? a.Words[1] : "data.udb");
            return 0;
        }
        if (command == "create") return Create(a, err);
        if (command == "list") return List(a, out);
        if (command == "check") return Check(a, out);
        if (command == "set") return Set(a, err);
        return Dump(a, out);
    } catch (const rtl::Exception& e) {
        err << "udbtool: " << OneLine(e.Message) << "\n";
        return 1;
    }
}

} // namespace udbtool
