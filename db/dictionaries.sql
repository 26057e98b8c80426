/* Demo dictionaries of the region: the city Верхнеград (territory 45) and the
   Верхнеградская область (territory 46) with its municipal districts, city
   districts and settlements, and the classifiers and value lists of the passport. */

/* ------------------------------------------------------------ social systems */

INSERT INTO TBL_SOC_SYSTEM (ID, NAME) VALUES (1, 'Здравоохранение');
INSERT INTO TBL_SOC_SYSTEM (ID, NAME) VALUES (2, 'Образование');
INSERT INTO TBL_SOC_SYSTEM (ID, NAME) VALUES (3, 'Социальная защита населения');
INSERT INTO TBL_SOC_SYSTEM (ID, NAME) VALUES (4, 'Культура');
INSERT INTO TBL_SOC_SYSTEM (ID, NAME) VALUES (5, 'Физическая культура и спорт');
INSERT INTO TBL_SOC_SYSTEM (ID, NAME) VALUES (6, 'Работа с детьми и молодежью');
INSERT INTO TBL_SOC_SYSTEM (ID, NAME) VALUES (7, 'Туризм');

/* ---------------------------------------------------- organisation types */
/* Type id: branch, two digits of the type, "00"; kinds hang under the type. */

INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (10100, 'Больничные учреждения', 1, 1);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (10200, 'Амбулаторно-поликлинические учреждения', 1, 1);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (10300, 'Учреждения скорой медицинской помощи', 1, 1);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (10400, 'Санаторно-курортные учреждения', 1, 1);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (20100, 'Дошкольные образовательные учреждения', 1, 2);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (20200, 'Общеобразовательные учреждения', 1, 2);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (20300, 'Учреждения дополнительного образования детей', 1, 2);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (20400, 'Учреждения среднего профессионального образования', 1, 2);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (30100, 'Стационарные учреждения социального обслуживания', 1, 3);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (30200, 'Центры социального обслуживания населения', 1, 3);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (30300, 'Учреждения социального обслуживания семьи и детей', 1, 3);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (40100, 'Библиотеки', 1, 4);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (40200, 'Музеи', 1, 4);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (40300, 'Учреждения культурно-досугового типа', 1, 4);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (40400, 'Театры и концертные организации', 1, 4);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (40500, 'Кинотеатры', 1, 4);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (50100, 'Спортивные сооружения', 1, 5);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (50200, 'Спортивные школы', 1, 5);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (50300, 'Физкультурно-оздоровительные центры', 1, 5);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (60100, 'Молодежные центры', 1, 6);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (60200, 'Подростково-молодежные клубы', 1, 6);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (60300, 'Загородные лагеря отдыха и оздоровления детей', 1, 6);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (70100, 'Коллективные средства размещения', 1, 7);
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (70200, 'Туроператоры и турагенты', 1, 7);
/* A type without kinds: the card does not ask for a kind there. */
INSERT INTO TBL_TYPE_ORG (ID, NAME, READACCESS, BRANCH_ID) VALUES (70300, 'Туристские информационные центры', 1, 7);

/* ---------------------------------------------------- organisation kinds */

INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (1001, 1, 'Областная больница', 10100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (1002, 1, 'Центральная районная больница', 10100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (1003, 1, 'Городская больница', 10100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (1004, 1, 'Участковая больница', 10100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (1011, 1, 'Поликлиника', 10200);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (1012, 1, 'Детская поликлиника', 10200);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (1013, 1, 'Стоматологическая поликлиника', 10200);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (1014, 1, 'Фельдшерско-акушерский пункт', 10200);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (1021, 1, 'Станция скорой медицинской помощи', 10300);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (1031, 1, 'Санаторий', 10400);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (1032, 1, 'Детский санаторий', 10400);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (2001, 2, 'Детский сад', 20100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (2002, 2, 'Детский сад комбинированного вида', 20100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (2003, 2, 'Центр развития ребенка - детский сад', 20100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (2011, 2, 'Начальная общеобразовательная школа', 20200);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (2012, 2, 'Основная общеобразовательная школа', 20200);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (2013, 2, 'Средняя общеобразовательная школа', 20200);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (2014, 2, 'Гимназия', 20200);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (2015, 2, 'Лицей', 20200);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (2021, 2, 'Дом детского творчества', 20300);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (2022, 2, 'Станция юных техников', 20300);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (2023, 2, 'Детская школа искусств', 20300);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (2031, 2, 'Колледж', 20400);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (2032, 2, 'Техникум', 20400);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (3001, 3, 'Дом-интернат для престарелых и инвалидов', 30100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (3002, 3, 'Психоневрологический интернат', 30100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (3011, 3, 'Комплексный центр социального обслуживания населения', 30200);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (3012, 3, 'Центр социального обслуживания граждан пожилого возраста и инвалидов', 30200);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (3021, 3, 'Социально-реабилитационный центр для несовершеннолетних', 30300);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (3022, 3, 'Центр социальной помощи семье и детям', 30300);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (4001, 4, 'Центральная библиотека', 40100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (4002, 4, 'Детская библиотека', 40100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (4003, 4, 'Сельская библиотека', 40100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (4011, 4, 'Краеведческий музей', 40200);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (4012, 4, 'Художественный музей', 40200);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (4013, 4, 'Музей-усадьба', 40200);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (4021, 4, 'Дом культуры', 40300);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (4022, 4, 'Сельский клуб', 40300);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (4023, 4, 'Центр досуга', 40300);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (4031, 4, 'Драматический театр', 40400);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (4032, 4, 'Филармония', 40400);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (4041, 4, 'Кинотеатр', 40500);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (4042, 4, 'Киноконцертный зал', 40500);
/* Sports facilities: also the kinds of the per-kind facility rows. */
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (5001, 5, 'Стадион', 50100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (5002, 5, 'Плавательный бассейн', 50100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (5003, 5, 'Спортивный зал', 50100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (5004, 5, 'Плоскостное спортивное сооружение', 50100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (5005, 5, 'Лыжная база', 50100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (5006, 5, 'Крытый каток', 50100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (5007, 5, 'Стрелковый тир', 50100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (5011, 5, 'Детско-юношеская спортивная школа', 50200);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (5012, 5, 'Специализированная детско-юношеская школа олимпийского резерва', 50200);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (5021, 5, 'Физкультурно-оздоровительный комплекс', 50300);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (6001, 6, 'Молодежный центр', 60100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (6002, 6, 'Центр патриотического воспитания молодежи', 60100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (6011, 6, 'Подростковый клуб по месту жительства', 60200);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (6021, 6, 'Детский оздоровительный лагерь', 60300);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (6022, 6, 'Палаточный лагерь', 60300);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (7001, 7, 'Гостиница', 70100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (7002, 7, 'Туристская база', 70100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (7003, 7, 'Дом отдыха', 70100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (7004, 7, 'Кемпинг', 70100);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (7011, 7, 'Туроператор', 70200);
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (7012, 7, 'Турагент', 70200);
/* Branch 0: the kind stored in the total rows of the per-kind facility tables. */
INSERT INTO TBL_KIND_ORG (ID, BRANCH_ID, NAME, TYPE_ORG_ID) VALUES (9001, 0, 'Суммарно', NULL);

/* --------------------------------------------------------------- legal forms */

INSERT INTO TBL_LEGAL_FORM (ID, CODE, NAME) VALUES (1, '75101', 'Федеральные государственные автономные учреждения');
INSERT INTO TBL_LEGAL_FORM (ID, CODE, NAME) VALUES (2, '75103', 'Федеральные государственные бюджетные учреждения');
INSERT INTO TBL_LEGAL_FORM (ID, CODE, NAME) VALUES (3, '75104', 'Федеральные государственные казенные учреждения');
INSERT INTO TBL_LEGAL_FORM (ID, CODE, NAME) VALUES (4, '75201', 'Государственные автономные учреждения субъектов Российской Федерации');
INSERT INTO TBL_LEGAL_FORM (ID, CODE, NAME) VALUES (5, '75203', 'Государственные бюджетные учреждения субъектов Российской Федерации');
INSERT INTO TBL_LEGAL_FORM (ID, CODE, NAME) VALUES (6, '75204', 'Государственные казенные учреждения субъектов Российской Федерации');
INSERT INTO TBL_LEGAL_FORM (ID, CODE, NAME) VALUES (7, '75401', 'Муниципальные автономные учреждения');
INSERT INTO TBL_LEGAL_FORM (ID, CODE, NAME) VALUES (8, '75403', 'Муниципальные бюджетные учреждения');
INSERT INTO TBL_LEGAL_FORM (ID, CODE, NAME) VALUES (9, '75404', 'Муниципальные казенные учреждения');
INSERT INTO TBL_LEGAL_FORM (ID, CODE, NAME) VALUES (10, '75500', 'Частные учреждения');
INSERT INTO TBL_LEGAL_FORM (ID, CODE, NAME) VALUES (11, '71400', 'Автономные некоммерческие организации');
INSERT INTO TBL_LEGAL_FORM (ID, CODE, NAME) VALUES (12, '12300', 'Общества с ограниченной ответственностью');
INSERT INTO TBL_LEGAL_FORM (ID, CODE, NAME) VALUES (13, '12267', 'Непубличные акционерные общества');
INSERT INTO TBL_LEGAL_FORM (ID, CODE, NAME) VALUES (14, '50102', 'Индивидуальные предприниматели');
INSERT INTO TBL_LEGAL_FORM (ID, CODE, NAME) VALUES (15, '70400', 'Фонды');

/* ------------------------------------------------------------ ownership forms */
/* 4 and 5 drive the owner checks of the card; 3, 6 and 7 lock the owner. */

INSERT INTO TBL_FORM_SOB (ID, NAME) VALUES (1, 'Федеральная собственность');
INSERT INTO TBL_FORM_SOB (ID, NAME) VALUES (2, 'Смешанная российская собственность с долей государственной собственности');
INSERT INTO TBL_FORM_SOB (ID, NAME) VALUES (3, 'Частная собственность');
INSERT INTO TBL_FORM_SOB (ID, NAME) VALUES (4, 'Государственная собственность субъектов РФ');
INSERT INTO TBL_FORM_SOB (ID, NAME) VALUES (5, 'Муниципальная собственность');
INSERT INTO TBL_FORM_SOB (ID, NAME) VALUES (6, 'Собственность общественных и религиозных организаций (объединений)');
INSERT INTO TBL_FORM_SOB (ID, NAME) VALUES (7, 'Собственность потребительской кооперации');
INSERT INTO TBL_FORM_SOB (ID, NAME) VALUES (8, 'Иностранная собственность');

/* ---------------------------------------------------------------------- OKVED */
/* Code of at most 2 characters: a section; up to 5: a group; longer: a subgroup. */

INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (1, '55', 'Деятельность гостиниц и ресторанов');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (2, '55.1', 'Деятельность гостиниц');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (3, '55.11', 'Деятельность гостиниц с ресторанами');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (4, '55.12', 'Деятельность гостиниц без ресторанов');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (5, '55.2', 'Деятельность прочих мест для временного проживания');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (6, '55.21', 'Деятельность молодежных туристских лагерей и горных туристских баз');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (37, '55.23', 'Деятельность прочих мест для временного проживания, не включенных в другие группировки');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (7, '55.23.1', 'Деятельность детских лагерей на время каникул');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (8, '63', 'Вспомогательная и дополнительная транспортная деятельность');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (9, '63.30', 'Деятельность туристических агентств');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (10, '80', 'Образование');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (11, '80.10', 'Дошкольное и начальное общее образование');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (12, '80.10.1', 'Дошкольное образование (предшествующее начальному общему образованию)');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (13, '80.10.2', 'Начальное общее образование');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (14, '80.21', 'Основное общее и среднее (полное) общее образование');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (15, '80.21.2', 'Среднее (полное) общее образование');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (16, '80.22', 'Начальное и среднее профессиональное образование');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (17, '80.42', 'Образование для взрослых и прочие виды образования');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (18, '85', 'Здравоохранение и предоставление социальных услуг');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (19, '85.11', 'Деятельность лечебных учреждений');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (20, '85.11.1', 'Деятельность больничных учреждений широкого профиля и специализированных');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (21, '85.11.2', 'Деятельность санаторно-курортных учреждений');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (22, '85.12', 'Врачебная практика');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (23, '85.14', 'Прочая деятельность по охране здоровья');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (24, '85.14.5', 'Деятельность учреждений скорой медицинской помощи');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (25, '85.31', 'Предоставление социальных услуг с обеспечением проживания');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (26, '85.32', 'Предоставление социальных услуг без обеспечения проживания');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (27, '92', 'Деятельность по организации отдыха и развлечений, культуры и спорта');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (28, '92.13', 'Показ фильмов');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (29, '92.31', 'Художественная и литературная деятельность');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (30, '92.31.1', 'Деятельность в области художественного, литературного и исполнительского творчества');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (31, '92.32', 'Деятельность концертных и театральных залов');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (32, '92.51', 'Деятельность библиотек, архивов, учреждений клубного типа');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (33, '92.52', 'Деятельность музеев и охрана исторических мест и зданий');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (34, '92.61', 'Деятельность спортивных объектов');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (35, '92.62', 'Прочая деятельность в области спорта');
INSERT INTO TBL_OKVED (ID, CODE, NAME) VALUES (36, '92.72', 'Прочая деятельность по организации отдыха и развлечений');

/* ---------------------------------------------------------------------- OKATO */
/* Eleven-digit codes; the viewer derives each code's parent from its digits. */

INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (1, 45000000000, 'г. Верхнеград');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (2, 45200000000, 'Административные округа г. Верхнеграда/');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (3, 45201000000, 'Центральный административный округ');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (4, 45202000000, 'Заводской административный округ');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (5, 45203000000, 'Северный административный округ');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (6, 46000000000, 'Верхнеградская область');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (7, 46200000000, 'Районы Верхнеградской области/');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (8, 46203000000, 'Березовский район');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (9, 46203500000, 'Поселки городского типа Березовского района/');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (10, 46203551000, 'рп Березовка');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (11, 46203800000, 'Сельские округа Березовского района/');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (12, 46203804000, 'Липовский сельский округ');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (13, 46203804001, 'с Липовка');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (14, 46203808000, 'Сосновский сельский округ');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (15, 46206000000, 'Ивановский район');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (16, 46206500000, 'Поселки городского типа Ивановского района/');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (17, 46206551000, 'рп Ивановка');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (18, 46206800000, 'Сельские округа Ивановского района/');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (19, 46206804000, 'Петровский сельский округ');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (20, 46206804001, 'д Петровка');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (21, 46206804002, 'д Марьино');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (22, 46206808000, 'Никольский сельский округ');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (23, 46212000000, 'Озерный район');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (24, 46212800000, 'Сельские округа Озерного района/');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (25, 46212816000, 'Рыбацкий сельский округ');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (26, 46218000000, 'Приозерный район');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (27, 46218800000, 'Сельские округа Приозерного района/');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (28, 46218804000, 'Михайловский сельский округ');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (29, 46400000000, 'Города областного подчинения Верхнеградской области/');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (30, 46404000000, 'г Лесной');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (31, 46410000000, 'г Заречный');
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (32, 46415000000, 'г Светлогорск');
/* A code that the territory viewer leaves out. */
INSERT INTO TBL_OKATO (ID, CODE, NAME) VALUES (33, 46550000000, 'Поселки городского типа областного подчинения Верхнеградской области/');

/* ---------------------------------------------------------------------- OKTMO */
/* 45 the city and 46 the region have no owner; the region's municipal districts
   own settlements; its city districts own nothing; the other subjects of the
   federation are further rows without an owner. */

INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (45, 'г. Верхнеград', NULL);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (45300000, '*Внутригородские муниципальные образования г. Верхнеграда', 45);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (45301000, 'муниципальный округ Центральный', 45300000);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (45302000, 'муниципальный округ Заводской', 45300000);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (45303000, 'муниципальный округ Северный', 45300000);

INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46, 'Верхнеградская область', NULL);

INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46603000, 'Березовский муниципальный район', 46);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46603151, 'городское поселение Березовка Березовского муниципального района', 46603000);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46603404, 'сельское поселение Липовское Березовского муниципального района', 46603000);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46603408, 'сельское поселение Сосновское Березовского муниципального района', 46603000);

INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46606000, 'Ивановский муниципальный район', 46);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46606151, 'городское поселение Ивановка Ивановского муниципального района', 46606000);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46606404, 'сельское поселение Ивановское Ивановского муниципального района', 46606000);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46606408, 'сельское поселение Петровское Ивановского муниципального района', 46606000);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46606412, 'сельское поселение Никольское Ивановского муниципального района', 46606000);

INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46612000, 'Озерный муниципальный район', 46);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46612151, 'городское поселение Озерск Озерного муниципального района', 46612000);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46612416, 'сельское поселение Рыбацкое Озерного муниципального района', 46612000);
/* A closed town inside a district: listed among the city districts by its name. */
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46612500, 'городской округ Звездный', 46612000);

INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46618000, 'Приозерный муниципальный район', 46);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46618151, 'городское поселение Приозерный Приозерного муниципального района', 46618000);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46618404, 'сельское поселение Михайловское Приозерного муниципального района', 46618000);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46618408, 'сельское поселение Каменское Приозерного муниципального района', 46618000);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46618412, 'сельское поселение Лесное Приозерного муниципального района', 46618000);

INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46624000, 'Сосновский муниципальный район', 46);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46624151, 'городское поселение Сосновый Бор Сосновского муниципального района', 46624000);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46624404, 'сельское поселение Дубровское Сосновского муниципального района', 46624000);

/* A municipal district without settlements: an allowed place of location. */
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46630000, 'Северный муниципальный район', 46);

INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46704000, 'городской округ Лесной', 46);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46710000, 'городской округ Заречный', 46);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (46715000, 'городской округ Светлогорск', 46);

INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (17, 'Владимирская область', NULL);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (28, 'Тверская область', NULL);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (29, 'Калужская область', NULL);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (61, 'Рязанская область', NULL);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (70, 'Тульская область', NULL);
INSERT INTO TBL_OKTMO (ID, NAME, OWNER) VALUES (78, 'Ярославская область', NULL);

/* ------------------------------------------------- territories joined in 2012 */

INSERT INTO TBL_TER_VRG_OWN (ID, NAME) VALUES (46618151, 'городское поселение Приозерный Приозерного муниципального района');
INSERT INTO TBL_TER_VRG_OWN (ID, NAME) VALUES (46618404, 'сельское поселение Михайловское Приозерного муниципального района');
INSERT INTO TBL_TER_VRG_OWN (ID, NAME) VALUES (46618408, 'сельское поселение Каменское Приозерного муниципального района');
INSERT INTO TBL_TER_VRG_OWN (ID, NAME) VALUES (46710000, 'городской округ Заречный');

/* -------------------------------------------------------------- municipal units */

INSERT INTO TBL_MUNICIPAL_VIEW (ID, NAME) VALUES (45, 'г. Верхнеград');
INSERT INTO TBL_MUNICIPAL_VIEW (ID, NAME) VALUES (46603000, 'Березовский муниципальный район');
INSERT INTO TBL_MUNICIPAL_VIEW (ID, NAME) VALUES (46606000, 'Ивановский муниципальный район');
INSERT INTO TBL_MUNICIPAL_VIEW (ID, NAME) VALUES (46612000, 'Озерный муниципальный район');
INSERT INTO TBL_MUNICIPAL_VIEW (ID, NAME) VALUES (46618000, 'Приозерный муниципальный район');
INSERT INTO TBL_MUNICIPAL_VIEW (ID, NAME) VALUES (46624000, 'Сосновский муниципальный район');
INSERT INTO TBL_MUNICIPAL_VIEW (ID, NAME) VALUES (46630000, 'Северный муниципальный район');
INSERT INTO TBL_MUNICIPAL_VIEW (ID, NAME) VALUES (46704000, 'городской округ Лесной');
INSERT INTO TBL_MUNICIPAL_VIEW (ID, NAME) VALUES (46710000, 'городской округ Заречный');
INSERT INTO TBL_MUNICIPAL_VIEW (ID, NAME) VALUES (46715000, 'городской округ Светлогорск');

/* ------------------------------------------------------------- municipal areas */
/* The address editor's districts; city districts move "городской округ" to the end. */

INSERT INTO TBL_MUN_AREA (ID, KEY, MAPID, NAME) VALUES (1, '46603000', 3, 'Березовский муниципальный район');
INSERT INTO TBL_MUN_AREA (ID, KEY, MAPID, NAME) VALUES (2, '46606000', 6, 'Ивановский муниципальный район');
INSERT INTO TBL_MUN_AREA (ID, KEY, MAPID, NAME) VALUES (3, '46612000', 12, 'Озерный муниципальный район');
INSERT INTO TBL_MUN_AREA (ID, KEY, MAPID, NAME) VALUES (4, '46618000', 18, 'Приозерный муниципальный район');
INSERT INTO TBL_MUN_AREA (ID, KEY, MAPID, NAME) VALUES (5, '46624000', 24, 'Сосновский муниципальный район');
INSERT INTO TBL_MUN_AREA (ID, KEY, MAPID, NAME) VALUES (6, '46630000', 30, 'Северный муниципальный район');
INSERT INTO TBL_MUN_AREA (ID, KEY, MAPID, NAME) VALUES (7, '46704000', 104, 'городской округ Лесной');
INSERT INTO TBL_MUN_AREA (ID, KEY, MAPID, NAME) VALUES (8, '46710000', 110, 'городской округ Заречный');
INSERT INTO TBL_MUN_AREA (ID, KEY, MAPID, NAME) VALUES (9, '46715000', 115, 'городской округ Светлогорск');

/* ----------------------------------------------------------------- settlements */
/* Most names read "<kind> поселение <name> <district> муниципального района"; a
   few do not, as in the delivered classifier. */

INSERT INTO TBL_SETTLEMENT (ID, NAME) VALUES (46603151, 'Городское поселение Березовка Березовского муниципального района');
INSERT INTO TBL_SETTLEMENT (ID, NAME) VALUES (46603404, 'Сельское поселение Липовское Березовского муниципального района');
INSERT INTO TBL_SETTLEMENT (ID, NAME) VALUES (46603408, 'Сельское поселение Сосновское Березовского муниципального района');
INSERT INTO TBL_SETTLEMENT (ID, NAME) VALUES (46606151, 'Городское поселение Ивановка Ивановского муниципального района');
INSERT INTO TBL_SETTLEMENT (ID, NAME) VALUES (46606404, 'Сельское поселение Ивановское Ивановского муниципального района');
INSERT INTO TBL_SETTLEMENT (ID, NAME) VALUES (46606408, 'Сельское поселение Петровское Ивановского муниципального района');
INSERT INTO TBL_SETTLEMENT (ID, NAME) VALUES (46606412, 'Сельское поселение Никольское Ивановского муниципального района');
INSERT INTO TBL_SETTLEMENT (ID, NAME) VALUES (46612151, 'Городское поселение Озерск Озерного муниципального района');
INSERT INTO TBL_SETTLEMENT (ID, NAME) VALUES (46612416, 'Сельское поселение Рыбацкое Озерного района');
INSERT INTO TBL_SETTLEMENT (ID, NAME) VALUES (46612500, 'Городской округ Звездный');
INSERT INTO TBL_SETTLEMENT (ID, NAME) VALUES (46618151, 'Городское поселение Приозерный Приозерного муниципального района');
INSERT INTO TBL_SETTLEMENT (ID, NAME) VALUES (46618404, 'Сельское поселение Михайловское Приозерного муниципального района');
INSERT INTO TBL_SETTLEMENT (ID, NAME) VALUES (46618408, 'Сельское поселение Каменское Приозерного муниципального района');
INSERT INTO TBL_SETTLEMENT (ID, NAME) VALUES (46618412, 'Сельское поселение Лесное Приозерного муниципального района');
INSERT INTO TBL_SETTLEMENT (ID, NAME) VALUES (46624151, 'Городское поселение Сосновый Бор Сосновского муниципального района');
INSERT INTO TBL_SETTLEMENT (ID, NAME) VALUES (46624404, 'Сельское поселение Дубровское Сосновского муниципального района');
INSERT INTO TBL_SETTLEMENT (ID, NAME) VALUES (46630101, 'Рабочий поселок Северный Северного муниципального района');

/* ------------------------------------------------------ settlement characteristics */

INSERT INTO TBL_SETTLEMENT_CHAR (ID, NAME) VALUES (1, 'Город');
INSERT INTO TBL_SETTLEMENT_CHAR (ID, NAME) VALUES (2, 'Поселок городского типа');
INSERT INTO TBL_SETTLEMENT_CHAR (ID, NAME) VALUES (3, 'Рабочий поселок');
INSERT INTO TBL_SETTLEMENT_CHAR (ID, NAME) VALUES (4, 'Дачный поселок');
INSERT INTO TBL_SETTLEMENT_CHAR (ID, NAME) VALUES (5, 'Село');
INSERT INTO TBL_SETTLEMENT_CHAR (ID, NAME) VALUES (6, 'Деревня');
INSERT INTO TBL_SETTLEMENT_CHAR (ID, NAME) VALUES (7, 'Поселок');
INSERT INTO TBL_SETTLEMENT_CHAR (ID, NAME) VALUES (8, 'Хутор');

/* ----------------------------------------------------------------------- units */
/* The section 2 grid offers 1002, 1010, 1012 to 1024, 1029 and 1030. */

INSERT INTO TBL_UNITS (ID, NAME) VALUES (1001, 'единица');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1002, 'койка');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1003, 'тыс. руб.');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1004, 'руб.');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1005, 'процент');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1006, 'га');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1007, 'куб. м');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1008, 'Гкал');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1009, 'тыс. кВт·ч');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1010, 'посещений в смену');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1011, 'штатная единица');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1012, 'место');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1013, 'человек');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1014, 'ученическое место');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1015, 'посадочное место');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1016, 'кв. м');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1017, 'экземпляр');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1018, 'единица хранения');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1019, 'человек в смену');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1020, 'зрительское место');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1021, 'койко-место');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1022, 'место в дневном стационаре');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1023, 'номер');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1024, 'группа');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1025, 'час');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1026, 'день');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1027, 'км');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1028, 'тонна');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1029, 'класс');
INSERT INTO TBL_UNITS (ID, NAME) VALUES (1030, 'посетителей в год');

/* ---------------------------------------------------------------------- yes/no */

INSERT INTO TBL_YES_NO (ID, NAME) VALUES (0, 'Нет');
INSERT INTO TBL_YES_NO (ID, NAME) VALUES (1, 'Да');

/* ---------------------------------------------------- kinds of title, deeds */

INSERT INTO TBL_TITLE_KIND (ID, NAME) VALUES (1, 'Оперативное управление');
INSERT INTO TBL_TITLE_KIND (ID, NAME) VALUES (2, 'Хозяйственное ведение');
INSERT INTO TBL_TITLE_KIND (ID, NAME) VALUES (3, 'Постоянное (бессрочное) пользование');
INSERT INTO TBL_TITLE_KIND (ID, NAME) VALUES (4, 'Аренда');
INSERT INTO TBL_TITLE_KIND (ID, NAME) VALUES (5, 'Безвозмездное пользование');
INSERT INTO TBL_TITLE_KIND (ID, NAME) VALUES (6, 'Собственность');
INSERT INTO TBL_TITLE_KIND (ID, NAME) VALUES (7, 'Доверительное управление');

INSERT INTO TBL_TITLE_DEED (ID, NAME) VALUES (1, 'Свидетельство о государственной регистрации права');
INSERT INTO TBL_TITLE_DEED (ID, NAME) VALUES (2, 'Договор аренды');
INSERT INTO TBL_TITLE_DEED (ID, NAME) VALUES (3, 'Договор безвозмездного пользования');
INSERT INTO TBL_TITLE_DEED (ID, NAME) VALUES (4, 'Распоряжение о закреплении имущества на праве оперативного управления');
INSERT INTO TBL_TITLE_DEED (ID, NAME) VALUES (5, 'Постановление главы администрации');
INSERT INTO TBL_TITLE_DEED (ID, NAME) VALUES (6, 'Решение суда');
INSERT INTO TBL_TITLE_DEED (ID, NAME) VALUES (7, 'Документы отсутствуют');

/* --------------------------------------------------------------- resource kinds */

INSERT INTO TBL_RESOURCE_KIND (ID, NAME) VALUES (1, 'Электроснабжение');
INSERT INTO TBL_RESOURCE_KIND (ID, NAME) VALUES (2, 'Теплоснабжение');
INSERT INTO TBL_RESOURCE_KIND (ID, NAME) VALUES (3, 'Горячее водоснабжение');
INSERT INTO TBL_RESOURCE_KIND (ID, NAME) VALUES (4, 'Холодное водоснабжение');
INSERT INTO TBL_RESOURCE_KIND (ID, NAME) VALUES (5, 'Водоотведение');
INSERT INTO TBL_RESOURCE_KIND (ID, NAME) VALUES (6, 'Газоснабжение');
INSERT INTO TBL_RESOURCE_KIND (ID, NAME) VALUES (7, 'Собственная котельная');
INSERT INTO TBL_RESOURCE_KIND (ID, NAME) VALUES (8, 'Печное отопление');
INSERT INTO TBL_RESOURCE_KIND (ID, NAME) VALUES (9, 'Отсутствует');

/* -------------------------------------------------------------- building types */

INSERT INTO TBL_BUILDING_TYPE (ID, NAME) VALUES (1, 'Отдельно стоящее здание');
INSERT INTO TBL_BUILDING_TYPE (ID, NAME) VALUES (2, 'Встроенное помещение');
INSERT INTO TBL_BUILDING_TYPE (ID, NAME) VALUES (3, 'Пристроенное помещение');
INSERT INTO TBL_BUILDING_TYPE (ID, NAME) VALUES (4, 'Встроенно-пристроенное помещение');
INSERT INTO TBL_BUILDING_TYPE (ID, NAME) VALUES (5, 'Комплекс зданий');
INSERT INTO TBL_BUILDING_TYPE (ID, NAME) VALUES (6, 'Сооружение');

/* -------------------------------------------------------------- target markets */

INSERT INTO TBL_TARGET_MARKET (ID, NAME) VALUES (1, 'Внутренний туризм');
INSERT INTO TBL_TARGET_MARKET (ID, NAME) VALUES (2, 'Въездной туризм');
INSERT INTO TBL_TARGET_MARKET (ID, NAME) VALUES (3, 'Выездной туризм');
INSERT INTO TBL_TARGET_MARKET (ID, NAME) VALUES (4, 'Внутренний и въездной туризм');
INSERT INTO TBL_TARGET_MARKET (ID, NAME) VALUES (5, 'Все направления');

/* ---------------------------------------------------------- register holders */

INSERT INTO TBL_REG_PASP_HOLDER (ID, NAME) VALUES (1, 'Министерство здравоохранения Верхнеградской области');
INSERT INTO TBL_REG_PASP_HOLDER (ID, NAME) VALUES (2, 'Министерство образования Верхнеградской области');
INSERT INTO TBL_REG_PASP_HOLDER (ID, NAME) VALUES (3, 'Министерство социальной защиты населения Верхнеградской области');
INSERT INTO TBL_REG_PASP_HOLDER (ID, NAME) VALUES (4, 'Министерство культуры Верхнеградской области');
INSERT INTO TBL_REG_PASP_HOLDER (ID, NAME) VALUES (5, 'Министерство физической культуры и спорта Верхнеградской области');
INSERT INTO TBL_REG_PASP_HOLDER (ID, NAME) VALUES (6, 'Комитет по делам молодежи Верхнеградской области');
INSERT INTO TBL_REG_PASP_HOLDER (ID, NAME) VALUES (7, 'Комитет по туризму Верхнеградской области');
INSERT INTO TBL_REG_PASP_HOLDER (ID, NAME) VALUES (8, 'Администрация Ивановского муниципального района');
INSERT INTO TBL_REG_PASP_HOLDER (ID, NAME) VALUES (9, 'Администрация городского округа Лесной');

/* ------------------------------------------------ regions of the federation */
/* 35 is the customer's region (listed first, the only one with districts), 34 its city. */

INSERT INTO TBL_REG_RF (ID, NAME) VALUES (1, 'Республика Адыгея');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (2, 'Республика Башкортостан');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (3, 'Республика Бурятия');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (4, 'Республика Карелия');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (5, 'Республика Коми');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (6, 'Республика Татарстан');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (7, 'Удмуртская Республика');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (8, 'Чувашская Республика');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (9, 'Алтайский край');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (10, 'Краснодарский край');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (11, 'Красноярский край');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (12, 'Пермский край');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (13, 'Приморский край');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (14, 'Ставропольский край');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (15, 'Архангельская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (16, 'Белгородская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (17, 'Брянская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (18, 'Владимирская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (19, 'Волгоградская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (20, 'Вологодская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (21, 'Воронежская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (22, 'Ивановская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (23, 'Калужская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (24, 'Костромская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (25, 'Курская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (26, 'Липецкая область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (27, 'Нижегородская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (28, 'Новгородская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (29, 'Орловская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (30, 'Рязанская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (31, 'Смоленская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (32, 'Тверская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (33, 'Тульская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (34, 'г. Верхнеград');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (35, 'Верхнеградская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (36, 'Ярославская область');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (37, 'г. Санкт-Петербург');
INSERT INTO TBL_REG_RF (ID, NAME) VALUES (38, 'Ленинградская область');

/* ------------------------------------------------------------------------ OKOF */
/* Nine-digit codes: a 7th digit 0 marks a group, whose 8th digit numbers it;
   the members of group n carry n as their 7th digit. */

INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521010, 'Здания учреждений образования');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521101, 'Здания общеобразовательных школ');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521102, 'Здания детских дошкольных учреждений');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521103, 'Здания учреждений дополнительного образования');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521104, 'Здания учреждений профессионального образования');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521020, 'Здания учреждений здравоохранения');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521201, 'Здания больниц');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521202, 'Здания поликлиник и амбулаторий');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521203, 'Здания станций скорой медицинской помощи');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521204, 'Здания санаториев');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521030, 'Здания учреждений культуры');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521301, 'Здания библиотек');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521302, 'Здания музеев');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521303, 'Здания театров и концертных залов');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521304, 'Здания кинотеатров');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521305, 'Здания домов культуры и клубов');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521040, 'Спортивные здания и сооружения');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521401, 'Здания спортивных залов');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521402, 'Здания плавательных бассейнов');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521403, 'Стадионы');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521404, 'Здания крытых катков');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521050, 'Здания учреждений социального обслуживания');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521501, 'Здания домов-интернатов для престарелых и инвалидов');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521502, 'Здания центров социального обслуживания');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521060, 'Здания гостиниц и мест временного проживания');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521601, 'Здания гостиниц');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521602, 'Здания туристских баз');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521603, 'Здания детских оздоровительных лагерей');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521070, 'Прочие нежилые здания');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521701, 'Административные здания');
INSERT INTO TBL_OKOF (ID, NAME) VALUES (114521702, 'Здания складов');

/* ------------------------------------------------------------------------ OKPO */

INSERT INTO TBL_OKPO (ID, ADDRESS, NAME, OKATO, OKFS, OKOPF, OKTMO, OKVED) VALUES (1928374, '143100, Верхнеградская обл., рп Ивановка, ул. Больничная, д. 1', 'ГБУЗ ВО "Ивановская центральная районная больница"', 46206551000, 13, 75203, 46606151, '85.11.1');
INSERT INTO TBL_OKPO (ID, ADDRESS, NAME, OKATO, OKFS, OKOPF, OKTMO, OKVED) VALUES (1928375, '143100, Верхнеградская обл., рп Ивановка, ул. Ленина, д. 12', 'ГБУЗ ВО "Ивановская детская поликлиника"', 46206551000, 13, 75203, 46606151, '85.12');
INSERT INTO TBL_OKPO (ID, ADDRESS, NAME, OKATO, OKFS, OKOPF, OKTMO, OKVED) VALUES (43827160, '143110, Верхнеградская обл., Ивановский р-н, д. Петровка, ул. Школьная, д. 3', 'МБОУ "Петровская средняя общеобразовательная школа"', 46206804001, 14, 75403, 46606408, '80.21.2');
INSERT INTO TBL_OKPO (ID, ADDRESS, NAME, OKATO, OKFS, OKOPF, OKTMO, OKVED) VALUES (43827161, '143100, Верхнеградская обл., рп Ивановка, ул. Садовая, д. 7', 'МБДОУ "Детский сад № 2 "Солнышко"', 46206551000, 14, 75403, 46606151, '80.10.1');
INSERT INTO TBL_OKPO (ID, ADDRESS, NAME, OKATO, OKFS, OKOPF, OKTMO, OKVED) VALUES (52013447, '143300, Верхнеградская обл., рп Березовка, ул. Мира, д. 15', 'МБУК "Березовская межпоселенческая центральная библиотека"', 46203551000, 14, 75403, 46603000, '92.51');
INSERT INTO TBL_OKPO (ID, ADDRESS, NAME, OKATO, OKFS, OKOPF, OKTMO, OKVED) VALUES (52013448, '143310, Верхнеградская обл., Березовский р-н, с. Липовка, ул. Центральная, д. 2', 'МКУК "Липовский сельский дом культуры"', 46203804001, 14, 75404, 46603404, '92.51');
INSERT INTO TBL_OKPO (ID, ADDRESS, NAME, OKATO, OKFS, OKOPF, OKTMO, OKVED) VALUES (61177032, '143500, Верхнеградская обл., г. Лесной, ул. Спортивная, д. 1', 'МАУ "Стадион "Лесной"', 46404000000, 14, 75401, 46704000, '92.61');
INSERT INTO TBL_OKPO (ID, ADDRESS, NAME, OKATO, OKFS, OKOPF, OKTMO, OKVED) VALUES (61177033, '143500, Верхнеградская обл., г. Лесной, ул. Лесная, д. 20', 'МБУ ДО "Детско-юношеская спортивная школа г. Лесной"', 46404000000, 14, 75403, 46704000, '92.62');
INSERT INTO TBL_OKPO (ID, ADDRESS, NAME, OKATO, OKFS, OKOPF, OKTMO, OKVED) VALUES (70245519, '143600, Верхнеградская обл., г. Светлогорск, ул. Набережная, д. 4', 'ГБУ СО ВО "Светлогорский дом-интернат для престарелых и инвалидов"', 46415000000, 13, 75203, 46715000, '85.31');
INSERT INTO TBL_OKPO (ID, ADDRESS, NAME, OKATO, OKFS, OKOPF, OKTMO, OKVED) VALUES (70245520, '143400, Верхнеградская обл., г. Озерск, ул. Советская, д. 9', 'ГБУ СО ВО "Озерский комплексный центр социального обслуживания населения"', 46212000000, 13, 75203, 46612151, '85.32');
INSERT INTO TBL_OKPO (ID, ADDRESS, NAME, OKATO, OKFS, OKOPF, OKTMO, OKVED) VALUES (81342206, '143200, Верхнеградская обл., г. Заречный, ул. Молодежная, д. 5', 'МБУ "Молодежный центр "Заречье"', 46410000000, 14, 75403, 46710000, '92.72');
INSERT INTO TBL_OKPO (ID, ADDRESS, NAME, OKATO, OKFS, OKOPF, OKTMO, OKVED) VALUES (81342207, '143410, Верхнеградская обл., Озерный р-н, с. Рыбацкое, ул. Береговая, д. 1', 'ООО "Туристская база "Озерная"', 46212816000, 16, 12300, 46612416, '55.21');
INSERT INTO TBL_OKPO (ID, ADDRESS, NAME, OKATO, OKFS, OKOPF, OKTMO, OKVED) VALUES (81342208, '101000, г. Верхнеград, ул. Центральная, д. 10', 'ООО "Верхнеградтур"', 45201000000, 16, 12300, 45301000, '63.30');

/* ------------------------------------------------- budget article codes */
/* Printed row numbers of section 5 and their budget articles. */

INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('01', '200');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('02', '210');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('03', '211');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('04', '212');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('05', '213');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('06', '220');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('07', '221');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('08', '222');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('09', '223');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('10', '224');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('11', '225');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('12', '226');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('13', '240');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('14', '241');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('15', '260');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('16', '262');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('17', '263');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('18', '290');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('19', '300');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('20', '310');
INSERT INTO TBL_ARTICLE_CODES (STR_NUM, ARTICLE_CODE) VALUES ('21', '340');

/* ------------------------------------------------------- dictionary version */
/* Must equal schemaVersion of the delivered dictionary data file (DictPack.xml). */

INSERT INTO schemaversion (SCHEMA, VERSION) VALUES ('DictionaryPack', '2013.1');
