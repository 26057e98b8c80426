#!/usr/bin/env python3
"""Writes the seven report templates (Template<code>.fods) beside this script.

Each template holds a sheet with the passport's title and the organisation's card
with its legal and actual addresses, and one sheet per section of the branch: the
section's caption and column titles (repeated at the top of every printed page)
and a one-row band "__DATASET__" that the report fills with one row per record.
Every sheet is printed on landscape pages scaled to the page width, so no column
is ever printed apart from its row's number and name. A number column prints with
the decimals its database column holds (db/sections.sql) and digit grouping, so no
value is ever printed rounded; dates print as dates, codes and the rest as text.
Every cell is Russian text that the office hyphenates by the language's rules; the
titles hold no soft hyphens, so they are found and copied as they are written.
Run it again after changing the layout; the .fods files are what the program
ships."""
import os
import re
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))

COMMON_HEAD = [
    ("S1", "Раздел 1: Общие показатели", [("№", "NUM_ROW"), ("Наименование показателя", "POK_NAME"), ("Значение", "POK_VAL")]),
    ("S2", "Раздел 2: Мощность учреждения",
     [("№", "NUM_ROW"), ("Наименование показателя", "POK_NAME"), ("Ед. изм.", "UNIT_NAME"), ("План", "POK_PLAN"), ("Факт", "POK_FACT")]),
    ("S3", "Раздел 3: Сведения о лицензировании",
     [("№", "NUM_ROW"), ("Код ОКВЭД", "OKVED_CODE"), ("Вид деятельности", "OKVED_NAME"), ("Серия, номер", "LIC_SN"),
      ("Дата выдачи", "LIC_BEGDATE"), ("Срок действия", "LIC_ENDDATE"), ("Кем выдана", "LIC_ORG")]),
    ("S4", "Раздел 4: Кадровый состав учреждения",
     [("№", "NUM_ROW"), ("Наименование показателя", "POK_NAME"), ("Штатных единиц", "POST_COUNT"),
      ("Фактически занято", "POST_COUNT_FACT"), ("В т.ч. гос. служащие", "POST_COUNT_FACT_GOV"),
      ("Фонд оплаты труда, всего", "WAGE_FUND_ALL"), ("Из бюджета", "WAGE_FUND_BUDGET"),
      ("Из внебюджетных средств", "WAGE_FUND_NOT_BUDGET"), ("Выплачено", "WAGE_FUND_PAY")]),
    ("S5", "Раздел 5: Расходование средств по источникам финансирования",
     [("№", "NUM_ROW"), ("Наименование показателя", "POK_NAME"), ("Код", "ARTICLE_CODE"), ("Всего", "SPEND_ALL"),
      ("На гос. задание", "SPEND_ALL_FIN_TASK"), ("Бюджет, всего", "SPEND_BUD_ALL"), ("Федеральный", "SPEND_RF"),
      ("Областной", "SPEND_RB"), ("Муниципальный", "SPEND_MUNICIPAL"), ("Предпринимательство", "PRIB_PREDPR"),
      ("Платные услуги", "PRIB_PLAT"), ("Внебюджетные фонды", "VNEBUD_FOND"), ("Прочие", "PRIB_OTHER")]),
    ("S6", "Раздел 6: Платные услуги",
     [("№", "NUM_ROW"), ("Наименование услуги", "POK_NAME"), ("Объем без НДС", "VOLUME_SERVICE_NO_NDS"),
      ("Объем с НДС", "VOLUME_SERVICE_NDS"), ("НДС", "NDS"), ("Потребителей", "COUNT_CONSUMERS")]),
    ("S7", "Раздел 7: Характеристика земельного участка",
     [("№", "NUM_ROW"), ("Наименование показателя", "POK_NAME"), ("Значение", "POK_VAL")]),
    ("S8", "Раздел 8: Характеристика здания",
     [("№", "NUM_ROW"), ("Наименование показателя", "POK_NAME"), ("Значение", "POK_VAL")]),
    ("S9", "Раздел 9: Нефинансовые активы",
     [("№", "NUM_ROW"), ("Наименование показателя", "POK_NAME"), ("Стоимость, всего", "COST_ALL"),
      ("Модернизация", "GR_MOD"), ("Приобретение", "GR_BAY"), ("Ликвидация", "LESS_LIK"), ("Катастрофы", "LESS_KAT"),
      ("Прочее выбытие", "LESS_PR"), ("Наличие", "NAL_COST"), ("Остаточная стоимость", "OSTAT_COST"),
      ("Износ", "UCHET_IZNOS"), ("Срок полезного использования", "SROK_POLZ")]),
    ("S10_1", "Раздел 10: Коммунальные услуги",
     [("№", "NUM_ROW"), ("Наименование показателя", "POK_NAME"), ("Натуральные показатели", "POK_VAL_N"),
      ("Стоимость", "POK_VAL_S")]),
    ("S10_2", "Поставщики коммунальных услуг",
     [("№", "NUM_ROW"), ("Наименование поставщика", "POK_NAME"), ("Вид ресурса", "POK_VAL")]),
]

LIST = [("№", "NUM_ROW"), ("Наименование показателя", "POK_NAME"), ("Значение", "POK_VAL")]
KINDS = [("№", "NUM_ROW"), ("Вид учреждения", "NAME"), ("Мест", "NUMBER_MEST"), ("Пропускная способность", "POTOK"),
         ("Посещений", "NUMBER_VISIT"), ("Время посещения", "TIME_VISIT"), ("Часов", "NUMBER_HOURS"),
         ("Секций", "NUMBER_SECTION"), ("Занимающихся", "NUMBER_PEOPLE"), ("Мероприятий", "NUMBER_MEROP")]

BRANCHES = {
    "HEAL": [("S11HEAL", "Раздел 11: Амбулаторно-поликлинические учреждения", LIST),
             ("S12HEAL", "Раздел 12: Станции (отделения) скорой медицинской помощи", LIST),
             ("S13HEAL", "Раздел 13: Больничные учреждения", LIST),
             ("S14HEAL", "Раздел 14: Станции, отделения переливания крови, больницы, ведущие заготовку крови", LIST)],
    "EDUX": [("S11EDUX", "Раздел 11: Дошкольные образовательные учреждения", LIST),
             ("S12EDUX", "Раздел 12: Высшие учебные заведения", LIST),
             ("S13EDUX", "Раздел 13: Общеобразовательные школы, лицеи, гимназии...", LIST),
             ("S13EDUX2", "Виды общеобразовательных учреждений", KINDS)],
    "WELF": [("S11WELF", "Раздел 11: Стационарные, полустационарные учреждения социального обслуживания", LIST),
             ("S12WELF", "Раздел 12: Нестационарные учреждения социального обслуживания", LIST)],
    "CULT": [("S11CULT", "Раздел 11: Библиотеки", LIST),
             ("S12CULT", "Раздел 12: Учреждения культурно-досугового типа", LIST),
             ("S13CULT", "Раздел 13: Кинотеатры", LIST),
             ("S14CULT", "Раздел 14: Театры, концертные организации", LIST),
             ("S15CULT", "Раздел 15: Парки культуры и отдыха", LIST),
             ("S16CULT", "Раздел 16: Музеи", LIST)],
    "FKS": [("S11FKS", "Раздел 11: Спортсооружения", KINDS)],
    "RDM": [("S11RDM", "Раздел 11: Учреждение по работе с молодежью", LIST)],
    "TUR": [("S11TUR", "Раздел 11: Коллективные средства размещения", LIST),
            ("S12TUR", "Раздел 12: Турфирмы Верхнеградской области", LIST),
            ("S13TUR", "Раздел 13: Вновь созданные туристические маршруты", LIST)],
}

CARD = [
    ("Наименование учреждения", "<#ORG.ORG_NAME>", "OrgName"),
    ("Отрасль", "<#ORG.SOCSYSTEM_NAME>", None),
    ("ИНН", "<#ORG.INN>", "OrgInn"),
    ("КПП", "<#ORG.KPP>", "OrgKpp"),
    ("Организационно-правовая форма", "<#ORG.OPF_NAME>", None),
    ("ОКВЭД", "<#ORG.OKVED_CODE>", None),
    ("Форма собственности (ОКФС)", "<#ORG.OKFS_CODE> <#ORG.OKFS_NAME>", "OrgOkfs"),
    ("ОКАТО", "<#ORG.OKATO_CODE>", None),
    ("ОКТМО", "<#ORG.OKTMO_CODE>", None),
    ("ОКПО", "<#ORG.OKPO_CODE>", None),
    ("Держатель реестра", "<#ORG.REGPASPHOLDER>", None),
]
ADDRESS = [("Индекс", "ZIP"), ("Регион", "REGION"), ("Район", "SUBREGION"), ("Населенный пункт", "TOWN"),
           ("Улица", "STREET"), ("Дом", "HOUSE")]

# The section tables' columns and their SQL types, read from the schema.
SCHEMA = os.path.join(HERE, "..", "..", "db", "sections.sql")


def read_columns(path):
    """{table: {column: (kind, scale)}}: kind "number" (scale = its decimals), "date" or "text"."""
    tables, table = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"\s*CREATE TABLE (\w+)", line, re.I)
            if m:
                table = tables.setdefault(m.group(1).upper(), {})
                continue
            m = re.match(r"\s*(\w+)\s+(NUMERIC|DECIMAL)\s*\(\s*\d+\s*,\s*(\d+)\s*\)", line, re.I)
            if table is not None and m:
                table[m.group(1).upper()] = ("number", int(m.group(3)))
                continue
            m = re.match(r"\s*(\w+)\s+(BIGINT|INTEGER|SMALLINT|DATE|TIMESTAMP|VARCHAR|CHAR|BLOB)\b", line, re.I)
            if table is not None and m and m.group(1).upper() != "CONSTRAINT":
                kind = m.group(2).upper()
                table[m.group(1).upper()] = (("number", 0) if kind in ("BIGINT", "INTEGER", "SMALLINT")
                                             else ("date", 0) if kind in ("DATE", "TIMESTAMP") else ("text", 0))
            if line.strip().startswith(")"):
                table = None
    return tables


COLUMNS = read_columns(SCHEMA)
# The section table a dataset reads, where its name is not the table's own.
TABLE_OF = {"S4": "S4_UNIVERSAL", "S13EDUX": "S13_EDUX_1", "S13EDUX2": "S13_EDUX_2"}


def table_of(dataset):
    if dataset in TABLE_OF:
        return TABLE_OF[dataset]
    m = re.match(r"^(S\d+)([A-Z]+)$", dataset)
    return "%s_%s" % (m.group(1), m.group(2)) if m else dataset


WIDTHS = {"NUM_ROW": 1.0, "ARTICLE_CODE": 1.6, "OKVED_CODE": 2.0, "UNIT_NAME": 2.6, "LIC_SN": 3.5, "LIC_ORG": 6.0,
          "LIC_BEGDATE": 2.4, "LIC_ENDDATE": 2.4}

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
      'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" '
      'xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" '
      'xmlns:loext="urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0"')

BORDER = 'fo:border="0.06pt solid #000000"'


def number_styles():
    """A number format and a cell style "ceNumber<d>" for each scale d of the schema."""
    scales = sorted({scale for table in COLUMNS.values() for kind, scale in table.values() if kind == "number"})
    return "".join(
        '<number:number-style style:name="N%(d)d" number:language="ru" number:country="RU"><number:number '
        'number:decimal-places="%(d)d" number:min-decimal-places="%(d)d" number:min-integer-digits="1" '
        'number:grouping="true"/></number:number-style>\n'
        '<style:style style:name="ceNumber%(d)d" style:family="table-cell" style:parent-style-name="Default" '
        'style:data-style-name="N%(d)d"><style:table-cell-properties %(b)s style:vertical-align="top"/>'
        '<style:paragraph-properties fo:text-align="end"/></style:style>\n' % {"d": d, "b": BORDER} for d in scales)


STYLES_HEAD = """<office:font-face-decls><style:font-face style:name="Liberation Sans" svg:font-family="&apos;Liberation Sans&apos;" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" style:font-family-generic="swiss"/></office:font-face-decls>
<office:styles>
<style:style style:name="Default" style:family="table-cell"><style:text-properties style:font-name="Liberation Sans" fo:font-size="9pt" fo:language="ru" fo:country="RU" fo:hyphenate="true"/></style:style>
</office:styles>
<office:automatic-styles>
<number:date-style style:name="N37"><number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/></number:date-style>
%(numbers)s<number:text-style style:name="NT"><number:text-content/></number:text-style>
<style:style style:name="ro1" style:family="table-row"><style:table-row-properties style:use-optimal-row-height="true"/></style:style>
<style:style style:name="ta1" style:family="table" style:master-page-name="Default"><style:table-properties table:display="true"/></style:style>
<style:style style:name="ceTitle" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties fo:wrap-option="wrap"/><style:paragraph-properties fo:text-align="center"/><style:text-properties fo:font-size="14pt" fo:font-weight="bold"/></style:style>
<style:style style:name="ceSubtitle" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties fo:wrap-option="wrap"/><style:paragraph-properties fo:text-align="center"/><style:text-properties fo:font-size="12pt" fo:font-weight="bold"/></style:style>
<style:style style:name="ceCaption" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties fo:wrap-option="wrap"/><style:text-properties fo:font-size="11pt" fo:font-weight="bold"/></style:style>
<style:style style:name="ceLabel" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties fo:wrap-option="wrap" style:vertical-align="top"/><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="ceValue" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="NT"><style:table-cell-properties fo:wrap-option="wrap" style:vertical-align="top"/></style:style>
<style:style style:name="ceValueDate" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N37"><style:table-cell-properties style:vertical-align="top"/><style:paragraph-properties fo:text-align="start"/></style:style>
<style:style style:name="ceHead" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties fo:wrap-option="wrap" fo:background-color="#dddddd" %(b)s style:vertical-align="middle"/><style:paragraph-properties fo:text-align="center"/><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="ceData" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="NT"><style:table-cell-properties fo:wrap-option="wrap" %(b)s style:vertical-align="top"/></style:style>
<style:style style:name="ceDate" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N37"><style:table-cell-properties %(b)s style:vertical-align="top"/></style:style>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="29.7cm" fo:page-height="21cm" style:print-orientation="landscape" fo:margin-top="1cm" fo:margin-bottom="0.8cm" fo:margin-left="1cm" fo:margin-right="1cm" style:print-page-order="ttb" style:scale-to-X="1" style:scale-to-Y="0"/></style:page-layout>
""" % {"b": BORDER, "numbers": number_styles()}
STYLES_TAIL = """</office:automatic-styles>
<office:master-styles><style:master-page style:name="Default" style:page-layout-name="pm1"><style:header style:display="false"/><style:footer><style:region-right><text:p>Страница <text:page-number>1</text:page-number> из <text:page-count>1</text:page-count></text:p></style:region-right></style:footer></style:master-page></office:master-styles>
"""

PAGE_WIDTH = 27.7  # cm between the margins of a landscape A4 page


def cell(text="", style=None, span=1):
    attrs = ' table:style-name="%s"' % style if style else ""
    if span > 1:
        attrs += ' table:number-columns-spanned="%d"' % span
    covered = "<table:covered-table-cell/>" * (span - 1)
    if not text:
        return "<table:table-cell%s/>%s" % (attrs, covered)
    return ('<table:table-cell%s office:value-type="string"><text:p>%s</text:p></table:table-cell>%s'
            % (attrs, escape(text), covered))


def quoted(sheet):
    return "'%s'" % sheet.replace("'", "''")


class Book:
    def __init__(self):
        self.sheets = []
        self.names = []
        self.col_styles = {}

    def col_style(self, width):
        key = "%.2f" % width
        if key not in self.col_styles:
            self.col_styles[key] = "co%d" % (len(self.col_styles) + 1)
        return self.col_styles[key]

    def name(self, name, sheet, first, last=None, last_col="B", first_col="A"):
        last = last or first
        self.names.append('<table:named-range table:name="%s" table:base-cell-address="$%s.$%s$%d" '
                          'table:cell-range-address="$%s.$%s$%d:.$%s$%d"/>'
                          % (name, quoted(sheet), first_col, first, quoted(sheet), first_col, first, last_col, last))

    def sheet(self, name, widths, header_rows, rows):
        cols = "".join('<table:table-column table:style-name="%s" table:default-cell-style-name="Default"/>'
                       % self.col_style(w) for w in widths)
        wrap = lambda r: '<table:table-row table:style-name="ro1">%s</table:table-row>' % "".join(r)
        head = ("<table:table-header-rows>%s</table:table-header-rows>" % "".join(wrap(r) for r in header_rows)
                if header_rows else "")
        self.sheets.append('<table:table table:name="%s" table:style-name="ta1">%s%s%s</table:table>'
                           % (escape(name, {'"': "&quot;"}), cols, head, "".join(wrap(r) for r in rows)))

    def styles(self):
        cols = "".join('<style:style style:name="%s" style:family="table-column"><style:table-column-properties '
                       'style:column-width="%scm"/></style:style>' % (n, w) for w, n in self.col_styles.items())
        return STYLES_HEAD + cols + STYLES_TAIL


def col_letter(i):
    return chr(ord("A") + i)


def widths_of(cols):
    """The columns' widths: fixed ones as set, the name column wide, the values sharing what is left
    of the page (at least 2.6 cm each: the page is scaled down when they need more)."""
    fixed = [WIDTHS.get(c) for _, c in cols]
    name_index = 1 if len(cols) > 1 else 0
    values = [i for i, w in enumerate(fixed) if w is None and i != name_index]
    used = sum(w for w in fixed if w is not None)
    if not values:
        fixed[name_index] = max(6.0, PAGE_WIDTH - used)
        return [max(w, word_width(title)) for w, (title, _) in zip(fixed, cols)]
    name_width = 7.0 if len(values) > 3 else 11.0
    if fixed[name_index] is None:
        fixed[name_index] = name_width
        used += name_width
    each = max(2.6, (PAGE_WIDTH - used) / len(values))
    for i in values:
        fixed[i] = each
    # No column narrower than the longest word of its title: a title breaks between
    # its words, and a word the office hyphenates at a line's end keeps its rest
    # whole on the next line.
    return [max(w, word_width(title)) for w, (title, _) in zip(fixed, cols)]


def word_width(title):
    """The width (cm) the longest word of a column title needs in the bold 9 pt of
    the titles, with the cell's padding; generous, for the office's fallback fonts."""
    return 0.25 * max(len(w) for w in title.split(" ")) + 0.35


def data_style(dataset, column):
    """A column's cell style by its SQL type: numbers with the decimals the column
    holds (the section editors never take more than the column keeps)."""
    kind, scale = COLUMNS.get(table_of(dataset), {}).get(column, ("text", 0))
    if kind == "number":
        return "ceNumber%d" % scale
    if kind == "date":
        return "ceDate"
    return "ceData"


def section(book, dataset, sheet_name, caption, cols):
    header = [[cell(caption, "ceCaption", len(cols))], [cell(title, "ceHead") for title, _ in cols]]
    band = [cell("<#%s.%s>" % (dataset, c), data_style(dataset, c)) for _, c in cols]
    book.sheet(sheet_name, widths_of(cols), header, [band])
    book.name("__%s__" % dataset, sheet_name, 3, 3, col_letter(len(cols) - 1))


def sheet_name_of(caption, used):
    # Sheet names stay short (the XLS format holds 31 characters): "Раздел 5"; a
    # second table of a section takes the section's name with its own word.
    name = caption.split(":")[0] if caption.startswith("Раздел") else SECOND_TABLES[caption]
    base, n = name, 2
    while name in used:
        name = "%s (%d)" % (base, n)
        n += 1
    used.add(name)
    return name


SECOND_TABLES = {"Поставщики коммунальных услуг": "Раздел 10 (поставщики)",
                 "Виды общеобразовательных учреждений": "Раздел 13 (виды)"}


def build(code, branch_sections):
    book = Book()
    rows = []

    def row(cells):
        rows.append(cells)
        return len(rows)

    row([cell("ПАСПОРТ", "ceTitle", 2)])
    r = row([cell("<#ORG.ORG_NAME>", "ceSubtitle", 2)])
    book.name("OrgName", "Паспорт", r, r, "A", "A")
    r = row([cell("Отчетный год", "ceLabel"), cell("<#PASSPORTS.PRESENT_YEAR>", "ceValue")])
    book.name("PresentYear", "Паспорт", r, r, "B", "B")
    row([cell("Дата представления", "ceLabel"), cell("<#PASSPORTS.PRESENT_DATE>", "ceValueDate")])
    row([cell("Сфера", "ceLabel"), cell("<#PASSPORTS.SOCSYSTEM_DESCR>", "ceValue")])
    row([cell("Держатель ведомственного реестра", "ceLabel"), cell("<#PASSPORTS.REG_PASP_HOLDER_NAME>", "ceValue")])
    row([cell()])
    row([cell("Карточка учреждения", "ceCaption", 2)])
    for label, tag, name in CARD:
        rr = row([cell(label, "ceLabel"), cell(tag, "ceValue")])
        if name:
            book.name(name, "Паспорт", rr, rr, "B", "B")
    for caption, ds, prefix in (("Юридический адрес", "JADDRESS", "J"), ("Фактический адрес", "FADDRESS", "F")):
        row([cell()])
        row([cell(caption, "ceCaption", 2)])
        for label, col in ADDRESS:
            rr = row([cell(label, "ceLabel"), cell("<#%s.%s>" % (ds, col), "ceValue")])
            book.name("%s%s" % (prefix, col.capitalize()), "Паспорт", rr, rr, "B", "B")
    book.sheet("Паспорт", [8.0, PAGE_WIDTH - 8.0], [], rows)

    used = {"Паспорт"}
    for ds, caption, cols in COMMON_HEAD:
        if ds == "S4" and code == "TUR":
            continue
        section(book, ds, sheet_name_of(caption, used), caption, cols)
    for ds, caption, cols in branch_sections:
        section(book, ds, sheet_name_of(caption, used), caption, cols)
    doc = ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document %s office:version="1.3" '
           'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">\n%s<office:body><office:spreadsheet>%s'
           '<table:named-expressions>%s</table:named-expressions></office:spreadsheet></office:body></office:document>\n'
           % (NS, book.styles(), "".join(book.sheets), "".join(book.names)))
    with open(os.path.join(HERE, "Template%s.fods" % code), "w", encoding="utf-8") as f:
        f.write(doc)


for code, sections in BRANCHES.items():
    build(code, sections)
