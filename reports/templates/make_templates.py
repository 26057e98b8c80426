#!/usr/bin/env python3
"""Writes the seven report templates (Template<code>.fods) beside this script.

Each template holds the passport's title, the organisation's card with its legal
and actual addresses, and one block per section of the branch: a caption, the
column titles and a one-row band "__DATASET__" that the report fills with one row
per record. Run it again after changing the layout; the .fods files are what the
program ships."""
import os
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

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
      'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" '
      'xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"')

STYLES = """<office:font-face-decls><style:font-face style:name="Liberation Sans" svg:font-family="&apos;Liberation Sans&apos;" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" style:font-family-generic="swiss"/></office:font-face-decls>
<office:styles>
<style:style style:name="Default" style:family="table-cell"><style:text-properties style:font-name="Liberation Sans" fo:font-size="9pt"/></style:style>
</office:styles>
<office:automatic-styles>
<number:date-style style:name="N37"><number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/></number:date-style>
<style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="1cm"/></style:style>
<style:style style:name="co2" style:family="table-column"><style:table-column-properties style:column-width="7.5cm"/></style:style>
<style:style style:name="co3" style:family="table-column"><style:table-column-properties style:column-width="2.4cm"/></style:style>
<style:style style:name="ro1" style:family="table-row"><style:table-row-properties style:use-optimal-row-height="true"/></style:style>
<style:style style:name="ta1" style:family="table" style:master-page-name="Default"><style:table-properties table:display="true"/></style:style>
<style:style style:name="ceTitle" style:family="table-cell" style:parent-style-name="Default"><style:text-properties fo:font-size="13pt" fo:font-weight="bold"/></style:style>
<style:style style:name="ceCaption" style:family="table-cell" style:parent-style-name="Default"><style:text-properties fo:font-size="11pt" fo:font-weight="bold"/></style:style>
<style:style style:name="ceLabel" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties fo:wrap-option="wrap"/><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="ceHead" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties fo:wrap-option="wrap" fo:background-color="#dddddd" fo:border="0.06pt solid #000000" style:vertical-align="middle"/><style:paragraph-properties fo:text-align="center"/><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="ceData" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties fo:wrap-option="wrap" fo:border="0.06pt solid #000000" style:vertical-align="top"/></style:style>
<style:style style:name="ceDate" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N37"><style:table-cell-properties fo:border="0.06pt solid #000000" style:vertical-align="top"/></style:style>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="29.7cm" fo:page-height="21cm" style:print-orientation="landscape" fo:margin-top="1cm" fo:margin-bottom="1cm" fo:margin-left="1cm" fo:margin-right="1cm" style:scale-to="100%"/></style:page-layout>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Default" style:page-layout-name="pm1"><style:header style:display="false"/><style:footer style:display="false"/></style:master-page></office:master-styles>
"""

DATES = {"LIC_BEGDATE", "LIC_ENDDATE"}


def cell(text="", style=None, date=False):
    attrs = ' table:style-name="%s"' % style if style else ""
    if not text:
        return "<table:table-cell%s/>" % attrs
    return '<table:table-cell%s office:value-type="string"><text:p>%s</text:p></table:table-cell>' % (attrs, escape(text))


class Sheet:
    def __init__(self):
        self.rows = []
        self.names = []

    def row(self, cells):
        self.rows.append('<table:table-row table:style-name="ro1">%s</table:table-row>' % "".join(cells))
        return len(self.rows)  # 1-based row number

    def name(self, name, first, last=None, last_col="B", first_col="A"):
        last = last or first
        self.names.append('<table:named-range table:name="%s" table:base-cell-address="$Паспорт.$%s$%d" '
                          'table:cell-range-address="$Паспорт.$%s$%d:.$%s$%d"/>'
                          % (name, first_col, first, first_col, first, last_col, last))


def col_letter(i):
    return chr(ord("A") + i)


def section(sh, dataset, caption, cols):
    sh.row([cell(caption, "ceCaption")])
    sh.row([cell(title, "ceHead") for title, _ in cols])
    r = sh.row([cell("<#%s.%s>" % (dataset, c), "ceDate" if c in DATES else "ceData") for _, c in cols])
    sh.name("__%s__" % dataset, r, r, col_letter(len(cols) - 1))
    sh.row([cell()])


def build(code, branch_sections):
    sh = Sheet()
    r = sh.row([cell("ПАСПОРТ", "ceTitle"), cell("<#ORG.ORG_NAME>", "ceTitle")])
    sh.row([cell("Отчетный год", "ceLabel"), cell("<#PASSPORTS.PRESENT_YEAR>"), cell("Дата", "ceLabel"),
            cell("<#PASSPORTS.PRESENT_DATE>", "ceDate")])
    sh.name("PresentYear", r + 1, r + 1, "B", "B")
    sh.row([cell("Сфера", "ceLabel"), cell("<#PASSPORTS.SOCSYSTEM_DESCR>")])
    sh.row([cell("Держатель ведомственного реестра", "ceLabel"), cell("<#PASSPORTS.REG_PASP_HOLDER_NAME>")])
    sh.row([cell()])
    sh.row([cell("Карточка учреждения", "ceCaption")])
    for label, tag, name in CARD:
        rr = sh.row([cell(label, "ceLabel"), cell(tag)])
        if name:
            sh.name(name, rr, rr, "B", "B")
    for caption, ds, prefix in (("Юридический адрес", "JADDRESS", "J"), ("Фактический адрес", "FADDRESS", "F")):
        sh.row([cell()])
        sh.row([cell(caption, "ceCaption")])
        for label, col in ADDRESS:
            rr = sh.row([cell(label, "ceLabel"), cell("<#%s.%s>" % (ds, col))])
            sh.name("%s%s" % (prefix, col.capitalize()), rr, rr, "B", "B")
    sh.row([cell("...page break...")])
    for ds, caption, cols in COMMON_HEAD:
        if ds == "S4" and code == "TUR":
            continue
        section(sh, ds, caption, cols)
    for ds, caption, cols in branch_sections:
        section(sh, ds, caption, cols)
    body = ('<table:table table:name="Паспорт" table:style-name="ta1">'
            '<table:table-column table:style-name="co1" table:default-cell-style-name="Default"/>'
            '<table:table-column table:style-name="co2" table:default-cell-style-name="Default"/>'
            '<table:table-column table:style-name="co3" table:number-columns-repeated="11" table:default-cell-style-name="Default"/>'
            + "".join(sh.rows) + "</table:table>")
    doc = ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document %s office:version="1.3" '
           'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">\n%s<office:body><office:spreadsheet>%s'
           '<table:named-expressions>%s</table:named-expressions></office:spreadsheet></office:body></office:document>\n'
           % (NS, STYLES, body, "".join(sh.names)))
    with open(os.path.join(HERE, "Template%s.fods" % code), "w", encoding="utf-8") as f:
        f.write(doc)


for code, sections in BRANCHES.items():
    build(code, sections)
