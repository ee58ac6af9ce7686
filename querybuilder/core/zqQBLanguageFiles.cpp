// The built-in language files of the query builder pack.
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "TextUtils.h"
#include "zqQBLocalizer.h"

namespace {

// The English file, and also the template of every translated one: TranslatedFile walks it line by
// line, so a key that is absent here can't appear in any language. Renaming a key in [Zelquist],
// or rewording "OK", "Cancel" or "Query Properties" in a dialog section, cuts the link to the
// translations, and those lines then stay English without an error. The first line must keep the
// words "language file", by which it is found and replaced. Lines end in a bare line feed here;
// the carriage returns are added when the files are registered.
const char* const kEnglish = R"LNG(; Zelquist language file: English
[General Settings]
CharSet=ANSI_CHARSET
; Central European
;CharSet=EASTEUROPE_CHARSET
; Cyrillic
;CharSet=RUSSIAN_CHARSET
; Greek
;CharSet=GREEK_CHARSET
; Turkish
;CharSet=TURKISH_CHARSET
; Hebrew
;CharSet=HEBREW_CHARSET
; Arabic
;CharSet=ARABIC_CHARSET
; Baltic
;CharSet=BALTIC_CHARSET
; Vietnamese
;CharSet=VIETNAMESE_CHARSET
; Thai
;CharSet=THAI_CHARSET
; Japanese
;CharSet=SHIFTJIS_CHARSET
; Korean
;CharSet=HANGEUL_CHARSET
; Simplified Chinese
;CharSet=GB2312_CHARSET
; Traditional Chinese
;CharSet=CHINESEBIG5_CHARSET
BiDiMode=BiDiLeftToRight
;BiDiMode=BiDiRightToLeft

[Zelquist]
zqQBBadObjectName=Invalid object name
zqQBBadFieldName=Invalid field name: %s
zqQBBadSelectStatement=Invalid SELECT statement
zqQBBadSelectItem=Invalid select item
zqQBBadFromObjectExpression=Invalid FROM object expression
zqQBUnexpectedToken=Unexpected token "%s"
zqQBUnexpectedTokenAt=Unexpected token "%s" at line %d, pos %d
zqQBUnknownObjectName=Unknown object name: "%s"
zqQBCantSelectExpression=This expression is not selectable
zqQBNoSyntaxProvider=Syntax provider is not specified
zqQBNoMetadataProvider=Metadata provider is not specified
zqQBNoConnectionObject=Connection object is not specified (property %s is not assigned)
zqQBNoTransactionObject=Transaction object is not specified (property %s is not assigned)
zqQBDialectDontSupportDatabases=The server doesn't support queries with objects from different databases.
zqQBDialectDontSupportSchemas=The server doesn't support schemas.
zqQBDialectDontSupportUnions=The server doesn't support unions.
zqQBDialectDontSupportUnionsBrackets=The server doesn't support brackets in unions.
zqQBDialectDontSupportUnionsBracketsInSubQuery=The server doesn't support brackets in unions in sub-queries.
zqQBDialectDontSupportUnionsInSubQueries=The server doesn't support unions in sub-queries.
zqQBBadExpression="%s" is not valid expression
zqQBMetadataProviderCantExecSQL=Executing SQL queries is not supported by this metadata provider.
zqQBMetaProviderCantLoadMetadata=Automatic loading of metadata is not supported by this metadata provider
zqQBMetaProviderCantLoadMetadataForDatabase=Automatic loading of metadata is not supported for database %s by this metadata provider
zqQBUnionButtonCaption=Q
zqQBMetadataTreeCurrentDatabase=(current database)
zqQBCheckAll=Check all
zqQBUncheckAll=Uncheck all
zqQBRemove=Remove
zqQBEdit=Edit...
zqQBSwitchToDerivedTable=Switch to derived table
zqQBAftofitHeight=Autofit Object Height
zqQBAbout=About Zelquist...
zqQBMainQuery=Main
zqQBInsertSubQuery=Insert Sub-Query
zqMoveLeft=Move Left
zqMoveRight=Move Right
zqAddObject=Add Object...
zqAddSubQuery=Add Derived Table
zqUnionSubMenu=Union
zqQBNewUnionSubQuery=New Union Sub-Query
zqQBCopyToNewUnionSubQuery=Copy Union Sub-Query
zqQBEncloseInBrackets=Enclose In Brackets
zqQBRemoveBrackets=Remove Brackets
zqQBSelectAllRowsFrom=Select all rows from %s
zqQBGCSelect=Output
zqQBGCExpression=Expression
zqQBGCAlias=Alias
zqQBGCSortType=Sort Type
zqQBGCSortOrder=Sort Order
zqQBGCGrouping=Grouping
zqQBGCGroupBy=Group By
zqQBGCAggregate=Aggregate
zqQBGCCriteriaType=Criteria for
zqQBGCCriteria=Criteria
zqQBGCOr=Or...
zqQBSortTypeAscending=Ascending
zqQBSortTypeDescending=Descending
zqQBConditionsTypeWhere=For values
zqQBConditionsTypeHaving=For groups
zqQBMoveUp=Move Up
zqQBMoveDown=Move Down
zqQBRemoveItem=Remove Item
zqQBInsertEmtyItem=Insert Empty Item
zqQBEditSubMenu=Edit
zqQBCut=Cut
zqQBCopy=Copy
zqQBPaste=Paste
zqQBSelectAll=Select All
zqQBAllObjects=(All objects)
zqQBErrorUnknownError=Unknown error
zqQBErrorExecQuery.0=Error executing query:
zqQBErrorExecQuery.1=%s
zqQBErrorExecQuery.2=Message:
zqQBErrorExecQuery.3=%s
zqQBErrorBadXML=Error parsing XML: %s
zqQBErrorBadXMLTagNotFound=Bad XML file: tag "%s" not found.
zqQBClearMetadataContainer=Clear Metadata Container?
zqQBObjectTypeTable=Table
zqQBObjectTypeView=View
zqQBObjectTypeProcedure=Procedure
zqQBObjectTypeSynonym=Synonym
zqQBObjectTypeUnknown=Unknown
zqQBFields=Fields
zqQBRelations=Relations

[TzqDatasourcePropsForm]
Caption=Datasource Properties
pButtons.bOk.Caption=OK
pButtons.bCancel.Caption=Cancel
pDatasource.lObject.Caption=Object
pDatasource.lAlias.Caption=Alias

[TzqLinkPropsForm]
Caption=Link Properties
pButtons.bOk.Caption=OK
pButtons.bCancel.Caption=Cancel
pObjects.pLeftObj.lLeftObject.Caption=Left object
pObjects.pLeftObj.cbAllFromLeft.Caption=Select All From Left
pObjects.pRightObj.lRightObject.Caption=Right object
pObjects.pRightObj.cbAllFromRight.Caption=Select All From Right
pSimple.pRightCol.lRightColumn.Caption=Right column
pSimple.pLeftCol.lLeftColumn.Caption=Left column
pExpression.lJoinExpression.Caption=Join expression

[TzqQueryPropsFbForm]
Caption=Query Properties
pButtons.bOk.Caption=OK
pButtons.bCancel.Caption=Cancel
pTop.GroupBox1.gbSelectType.rbNone.Caption=Default

[TzqQueryPropsIbForm]
Caption=Query Properties
pButtons.bOk.Caption=OK
pButtons.bCancel.Caption=Cancel
pTop.GroupBox1.gbSelectType.rbNone.Caption=Default

[TzqQueryPropsMSForm]
Caption=Query Properties
pButtons.bOk.Caption=OK
pButtons.bCancel.Caption=Cancel
pSelectType.gbSelectType.rbNone.Caption=Default

[TzqQueryPropsAccessForm]
Caption=Query Properties
pButtons.bOk.Caption=OK
pButtons.bCancel.Caption=Cancel
pSelectType.gbSelectType.rbNone.Caption=Default

[TzqQueryPropsOracleForm]
Caption=Query Properties
pButtons.bOk.Caption=OK
pButtons.bCancel.Caption=Cancel
pSelectType.gbSelectType.rbNone.Caption=Default

[TzqQueryPropsMYForm]
Caption=Query Properties
pButtons.bOk.Caption=OK
pButtons.bCancel.Caption=Cancel

[TzqAddObjectForm]
Caption=Add new object
pcObjects.tsTables.Caption=Tables
pcObjects.tsTables.cbAddFK.Caption=Create links from foreign keys
pcObjects.tsViews.Caption=Views
pcObjects.tsProcedures.Caption=Procedures
pcObjects.tsSynonyms.Caption=Synonyms
pTop.lInstruction.Caption=Select an object and press the "Add Object" button to add new object to the query
pTop.lFilterBySchema.Caption=Filter objects by Schema name:
pBottom.bAdd.Caption=&Add Object
pBottom.bClose.Caption=Close

[TzqProcedureParams]
Caption=Edit Procedure Parameter Values
lPrompt.Caption=Edit parameter values for selected procedure:
bOk.Caption=OK
bCancel.Caption=Cancel
)LNG";

// Translations of a language file: its character set and the entries that differ from the
// English file (section, key, UTF-8 text). Entries not listed keep the English text.
struct Translation {
  // Goes into the opening comment line of the generated file and nowhere else. BuiltinLanguages()
  // spells the name a second time, so a change belongs in both places.
  const char* Display;
  // The name the generated file is registered under. It has to equal the file name in
  // BuiltinLanguages(), as nothing here compares the two lists.
  const char* Resource;
  // Replaces the value of the active CharSet line. It doesn't change how the texts are written:
  // they are UTF-8 in each file, whatever character set is named here.
  const char* CharSet;
  // Looked up by the exact key, with case and any spaces counted. A key that the English file
  // doesn't have is never reached and has no effect.
  std::vector<std::pair<std::string, std::string>> Zelquist;  // key, text
  // Looked up by the English text, not by the key, so that one pair serves all dialogs that use
  // the text: "Query Properties" is the caption of six forms. The text must be the whole value; a
  // caption that only contains the word isn't touched.
  std::vector<std::pair<std::string, std::string>> Dialogs;   // "OK", "Cancel", "Query Properties"
};

// Built on the first call, which C++ makes safe among threads, and kept until the program ends, so
// the reference stays valid for callers.
const std::vector<Translation>& Translations() {
  // Rows may differ in what they cover. Turkish, Japanese and Swedish, for example, have no entry
  // for zqQBObjectTypeProcedure, so their files say "Procedure". A translated text must keep the
  // placeholders of the English one, as the entries for zqQBUnexpectedToken keep their %s.
  static const std::vector<Translation> t = {
      {"German",
       "GERMAN.LNG",
       "ANSI_CHARSET",
       {{"zqQBBadObjectName", "Ungültiger Objektname"},
        {"zqQBBadSelectStatement", "Ungültige SELECT-Anweisung"},
        {"zqQBUnexpectedToken", "Unerwartetes Symbol \"%s\""},
        {"zqQBNoSyntaxProvider", "Kein Syntax-Provider angegeben"},
        {"zqQBNoMetadataProvider", "Kein Metadaten-Provider angegeben"},
        {"zqQBRemove", "Entfernen"},
        {"zqQBEdit", "Bearbeiten..."},
        {"zqQBCut", "Ausschneiden"},
        {"zqQBCopy", "Kopieren"},
        {"zqQBPaste", "Einfügen"},
        {"zqQBSelectAll", "Alles auswählen"},
        {"zqQBErrorUnknownError", "Unbekannter Fehler"},
        {"zqQBObjectTypeTable", "Tabelle"},
        {"zqQBObjectTypeView", "Sicht"},
        {"zqQBObjectTypeProcedure", "Prozedur"},
        {"zqQBObjectTypeUnknown", "Unbekannt"},
        {"zqQBFields", "Felder"},
        {"zqQBRelations", "Beziehungen"}},
       {{"OK", "OK"}, {"Cancel", "Abbrechen"}, {"Query Properties", "Abfrage-Eigenschaften"}}},
      {"Spanish",
       "SPANISH.LNG",
       "ANSI_CHARSET",
       {{"zqQBBadObjectName", "Nombre de objeto no válido"},
        {"zqQBBadSelectStatement", "Sentencia SELECT no válida"},
        {"zqQBUnexpectedToken", "Símbolo inesperado \"%s\""},
        {"zqQBNoSyntaxProvider", "No se ha indicado el proveedor de sintaxis"},
        {"zqQBRemove", "Quitar"},
        {"zqQBCut", "Cortar"},
        {"zqQBCopy", "Copiar"},
        {"zqQBPaste", "Pegar"},
        {"zqQBErrorUnknownError", "Error desconocido"},
        {"zqQBObjectTypeTable", "Tabla"},
        {"zqQBObjectTypeView", "Vista"},
        {"zqQBObjectTypeProcedure", "Procedimiento"},
        {"zqQBFields", "Campos"},
        {"zqQBRelations", "Relaciones"}},
       {{"OK", "Aceptar"}, {"Cancel", "Cancelar"}, {"Query Properties", "Propiedades de la consulta"}}},
      {"Italian",
       "ITALIAN.LNG",
       "ANSI_CHARSET",
       {{"zqQBBadObjectName", "Nome di oggetto non valido"},
        {"zqQBBadSelectStatement", "Istruzione SELECT non valida"},
        {"zqQBNoSyntaxProvider", "Provider di sintassi non specificato"},
        {"zqQBRemove", "Rimuovi"},
        {"zqQBCut", "Taglia"},
        {"zqQBCopy", "Copia"},
        {"zqQBPaste", "Incolla"},
        {"zqQBErrorUnknownError", "Errore sconosciuto"},
        {"zqQBObjectTypeTable", "Tabella"},
        {"zqQBObjectTypeView", "Vista"},
        {"zqQBObjectTypeProcedure", "Procedura"},
        {"zqQBFields", "Campi"},
        {"zqQBRelations", "Relazioni"}},
       {{"OK", "OK"}, {"Cancel", "Annulla"}, {"Query Properties", "Proprietà della query"}}},
      {"Chinese",
       "CHINESE.LNG",
       "GB2312_CHARSET",
       {{"zqQBBadObjectName", "无效的对象名"},
        {"zqQBBadSelectStatement", "无效的 SELECT 语句"},
        {"zqQBNoSyntaxProvider", "未指定语法提供程序"},
        {"zqQBRemove", "删除"},
        {"zqQBCut", "剪切"},
        {"zqQBCopy", "复制"},
        {"zqQBPaste", "粘贴"},
        {"zqQBErrorUnknownError", "未知错误"},
        {"zqQBObjectTypeTable", "表"},
        {"zqQBObjectTypeView", "视图"},
        {"zqQBObjectTypeProcedure", "存储过程"},
        {"zqQBFields", "字段"}},
       {{"OK", "确定"}, {"Cancel", "取消"}, {"Query Properties", "查询属性"}}},
      {"Czech",
       "CZECH.LNG",
       "EASTEUROPE_CHARSET",
       {{"zqQBBadObjectName", "Neplatný název objektu"},
        {"zqQBBadSelectStatement", "Neplatný příkaz SELECT"},
        {"zqQBNoSyntaxProvider", "Není zadán poskytovatel syntaxe"},
        {"zqQBRemove", "Odstranit"},
        {"zqQBCut", "Vyjmout"},
        {"zqQBCopy", "Kopírovat"},
        {"zqQBPaste", "Vložit"},
        {"zqQBErrorUnknownError", "Neznámá chyba"},
        {"zqQBObjectTypeTable", "Tabulka"},
        {"zqQBObjectTypeView", "Pohled"},
        {"zqQBObjectTypeProcedure", "Procedura"},
        {"zqQBFields", "Pole"}},
       {{"OK", "OK"}, {"Cancel", "Storno"}, {"Query Properties", "Vlastnosti dotazu"}}},
      {"Portuguese(Brazil)",
       "PORTUGUESE_BRAZIL.LNG",
       "ANSI_CHARSET",
       {{"zqQBBadObjectName", "Nome de objeto inválido"},
        {"zqQBBadSelectStatement", "Instrução SELECT inválida"},
        {"zqQBNoSyntaxProvider", "O provedor de sintaxe não foi especificado"},
        {"zqQBRemove", "Remover"},
        {"zqQBCut", "Recortar"},
        {"zqQBCopy", "Copiar"},
        {"zqQBPaste", "Colar"},
        {"zqQBErrorUnknownError", "Erro desconhecido"},
        {"zqQBObjectTypeTable", "Tabela"},
        {"zqQBObjectTypeView", "Visão"},
        {"zqQBObjectTypeProcedure", "Procedimento"},
        {"zqQBFields", "Campos"}},
       {{"OK", "OK"}, {"Cancel", "Cancelar"}, {"Query Properties", "Propriedades da consulta"}}},
      {"Turkish",
       "TURKISH.LNG",
       "TURKISH_CHARSET",
       {{"zqQBBadObjectName", "Geçersiz nesne adı"},
        {"zqQBBadSelectStatement", "Geçersiz SELECT ifadesi"},
        {"zqQBNoSyntaxProvider", "Sözdizimi sağlayıcısı belirtilmedi"},
        {"zqQBRemove", "Kaldır"},
        {"zqQBCut", "Kes"},
        {"zqQBCopy", "Kopyala"},
        {"zqQBPaste", "Yapıştır"},
        {"zqQBErrorUnknownError", "Bilinmeyen hata"},
        {"zqQBObjectTypeTable", "Tablo"},
        {"zqQBObjectTypeView", "Görünüm"},
        {"zqQBFields", "Alanlar"}},
       {{"OK", "Tamam"}, {"Cancel", "İptal"}, {"Query Properties", "Sorgu Özellikleri"}}},
      {"Japanese",
       "JAPANESE.LNG",
       "SHIFTJIS_CHARSET",
       {{"zqQBBadObjectName", "無効なオブジェクト名"},
        {"zqQBBadSelectStatement", "無効な SELECT ステートメント"},
        {"zqQBNoSyntaxProvider", "構文プロバイダが指定されていません"},
        {"zqQBRemove", "削除"},
        {"zqQBCut", "切り取り"},
        {"zqQBCopy", "コピー"},
        {"zqQBPaste", "貼り付け"},
        {"zqQBErrorUnknownError", "不明なエラー"},
        {"zqQBObjectTypeTable", "テーブル"},
        {"zqQBObjectTypeView", "ビュー"},
        {"zqQBFields", "フィールド"}},
       {{"OK", "OK"}, {"Cancel", "キャンセル"}, {"Query Properties", "クエリのプロパティ"}}},
      {"Russian",
       "RUSSIAN.LNG",
       "RUSSIAN_CHARSET",
       {{"zqQBBadObjectName", "Недопустимое имя объекта"},
        {"zqQBBadSelectStatement", "Недопустимый оператор SELECT"},
        {"zqQBNoSyntaxProvider", "Не указан поставщик синтаксиса"},
        {"zqQBRemove", "Удалить"},
        {"zqQBCut", "Вырезать"},
        {"zqQBCopy", "Копировать"},
        {"zqQBPaste", "Вставить"},
        {"zqQBErrorUnknownError", "Неизвестная ошибка"},
        {"zqQBObjectTypeTable", "Таблица"},
        {"zqQBObjectTypeView", "Представление"},
        {"zqQBObjectTypeProcedure", "Процедура"},
        {"zqQBFields", "Поля"}},
       {{"OK", "OK"}, {"Cancel", "Отмена"}, {"Query Properties", "Свойства запроса"}}},
      {"Swedish",
       "SWEDISH.LNG",
       "ANSI_CHARSET",
       {{"zqQBBadObjectName", "Ogiltigt objektnamn"},
        {"zqQBBadSelectStatement", "Ogiltig SELECT-sats"},
        {"zqQBNoSyntaxProvider", "Ingen syntaxleverantör har angetts"},
        {"zqQBRemove", "Ta bort"},
        {"zqQBCut", "Klipp ut"},
        {"zqQBCopy", "Kopiera"},
        {"zqQBPaste", "Klistra in"},
        {"zqQBErrorUnknownError", "Okänt fel"},
        {"zqQBObjectTypeTable", "Tabell"},
        {"zqQBObjectTypeView", "Vy"},
        {"zqQBFields", "Fält"}},
       {{"OK", "OK"}, {"Cancel", "Avbryt"}, {"Query Properties", "Frågeegenskaper"}}},
      {"French",
       "FRENCH.LNG",
       "ANSI_CHARSET",
       {{"zqQBBadObjectName", "Nom d'objet non valide"},
        {"zqQBBadSelectStatement", "Instruction SELECT non valide"},
        {"zqQBUnexpectedToken", "Symbole inattendu \"%s\""},
        {"zqQBNoSyntaxProvider", "Le fournisseur de syntaxe n'est pas indiqué"},
        {"zqQBRemove", "Supprimer"},
        {"zqQBCut", "Couper"},
        {"zqQBCopy", "Copier"},
        {"zqQBPaste", "Coller"},
        {"zqQBErrorUnknownError", "Erreur inconnue"},
        {"zqQBObjectTypeTable", "Table"},
        {"zqQBObjectTypeView", "Vue"},
        {"zqQBObjectTypeProcedure", "Procédure"},
        {"zqQBFields", "Champs"}},
       {{"OK", "OK"}, {"Cancel", "Annuler"}, {"Query Properties", "Propriétés de la requête"}}},
  };
  return t;
}

// The English file with a translation's character set and texts (written as UTF-8 values,
// marked by the byte order mark).
std::string TranslatedFile(const Translation& tr) {
  // The pieces no longer hold their line feeds, so the loop has to end each line again.
  std::vector<std::string> lines = SplitString(kEnglish, '\n');
  std::string out;
  // Carries over from line to line until the next header. It is empty for the opening comment,
  // which stands before the first section.
  std::string section;
  for (auto& raw : lines) {
    // The output starts from the line as it stands in the English file. A line that no branch
    // below changes, such as a header, a blank line or an entry without a translation, is thus
    // passed on as it is.
    std::string line = raw;
    // Used for the tests only, so that spaces around a line don't hide a header or a comment and
    // yet aren't lost from the output.
    std::string trimmed = Trim(line);
    // The brackets stay in the name, which is why the comparisons below include them. The header
    // line itself has no equals sign, so it falls through all the branches unchanged.
    if (!trimmed.empty() && trimmed.front() == '[') section = trimmed;
    // The first equals sign divides key from value; a further one would belong to the value.
    size_t eq = line.find('=');
    // Comparing from position 0 is allowed on an empty string, so blank lines need no check of
    // their own here. The words looked for occur in the opening comment only; the other comment
    // lines name scripts or character sets.
    if (trimmed.compare(0, 1, ";") == 0 && trimmed.find("language file") != std::string::npos) {
      line = std::string("; Zelquist language file: ") + tr.Display;
    } else if (section == "[General Settings]" && line.compare(0, 8, "CharSet=") == 0) {
      // Only the active line begins with CharSet= at position 0; the alternatives in the template
      // begin with a semicolon and stay comments. For Russian, CharSet=ANSI_CHARSET becomes
      // CharSet=RUSSIAN_CHARSET. This branch has to come before the general one, which would look
      // for ANSI_CHARSET among the dialog texts and leave the line alone.
      line = std::string("CharSet=") + tr.CharSet;
    } else if (eq != std::string::npos && trimmed[0] != ';') {
      // An equals sign was found, so the trimmed line has at least one character and the test of
      // its first one is valid. Commented-out entries are kept out by that test. The active
      // BiDiMode line does get here, but its value is in no table, so it stays.
      std::string key = line.substr(0, eq), value = line.substr(eq + 1);
      // Both choices are members of the same type, so this binds to the table itself and copies
      // nothing.
      const auto& table = section == "[Zelquist]" ? tr.Zelquist : tr.Dialogs;
      // The main section is matched by key, the dialogs by their English value. In the German file
      // zqQBRemove=Remove is found through "zqQBRemove" and gets "Entfernen", while
      // pButtons.bCancel.Caption=Cancel is found through "Cancel" and gets "Abbrechen".
      std::string match = section == "[Zelquist]" ? key : value;
      // The search doesn't stop at a match, so the last of two entries with the same key wins. The
      // line is put together again from its English key, the three bytes of the UTF-8 mark and the
      // translated text; the mark stands before each translated value, not at the head of the
      // file. The text is joined at run time, so its first letters can't be read as part of the
      // hexadecimal escape before it.
      for (auto& [k, text] : table)
        if (k == match) line = key + "=\xEF\xBB\xBF" + text;
    }
    out += line;
    // Every line gets the same ending that the English file is given when it is registered.
    out += "\r\n";
  }
  return out;
}

}  // namespace

// The languages that can be offered, each with the name of its resource. The list only names them:
// the files exist as resources once RegisterBuiltinLanguageResources() has run. A new language
// needs a row here and one in Translations().
const std::vector<TzqBuiltinLanguage>& BuiltinLanguages() {
  // English has a row here but none in Translations(), since its file is registered straight from
  // the template. The other eleven stand in the same order in both tables, though the code pairs
  // nothing by position.
  static const std::vector<TzqBuiltinLanguage> langs = {
      {"English", "ENGLISH.LNG"},
      {"German", "GERMAN.LNG"},
      {"Spanish", "SPANISH.LNG"},
      {"Italian", "ITALIAN.LNG"},
      {"Chinese", "CHINESE.LNG"},
      {"Czech", "CZECH.LNG"},
      {"Portuguese(Brazil)", "PORTUGUESE_BRAZIL.LNG"},
      {"Turkish", "TURKISH.LNG"},
      {"Japanese", "JAPANESE.LNG"},
      {"Russian", "RUSSIAN.LNG"},
      {"Swedish", "SWEDISH.LNG"},
      {"French", "FRENCH.LNG"},
  };
  return langs;
}

// May be called any number of times and from several threads: the first call does the work, and
// calls made meanwhile wait until it has finished. If it throws, the flag stays unset and the next
// call starts over from the English file.
void RegisterBuiltinLanguageResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Relies on the template having bare line feeds; a carriage return already in it would come
    // out doubled.
    std::string english = StringReplace(kEnglish, "\n", "\r\n");
    TzqResources::Register("LANGUAGE", "ENGLISH.LNG", english);
    // The translated files are put together at this point, each from a full pass over the English
    // template, so that cost is paid once and only in a program that registers them. With English
    // this makes twelve resources.
    for (auto& tr : Translations()) TzqResources::Register("LANGUAGE", tr.Resource, TranslatedFile(tr));
  });
}
