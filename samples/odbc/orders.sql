-- The sample ODBC data source "Orvel Orders": a few customers' orders and their lines.
CREATE TABLE Orders (
    OrderID INTEGER PRIMARY KEY,
    Customer VARCHAR(60) NOT NULL,
    City VARCHAR(40) NOT NULL,
    Placed DATE NOT NULL,
    Total NUMERIC(10, 2) NOT NULL
);
INSERT INTO Orders VALUES (1001, 'Ada Brennan', 'Quillford', '2026-03-02', 120.50);
INSERT INTO Orders VALUES (1002, 'Tomas Vey', 'Harlow Cross', '2026-03-04', 48.00);
INSERT INTO Orders VALUES (1003, 'Mira O''Dell', 'Quillford', '2026-03-09', 310.25);
INSERT INTO Orders VALUES (1004, 'Jon Aske', 'Brinmoor', '2026-03-11', 15.75);
INSERT INTO Orders VALUES (1005, 'Lena Voss', 'Quillford', '2026-03-15', 89.90);
INSERT INTO Orders VALUES (1006, 'Piet Calder', 'Harlow Cross', '2026-03-20', 204.00);

CREATE TABLE "Order Lines" (
    OrderID INTEGER NOT NULL,
    Item VARCHAR(80) NOT NULL,
    Quantity INTEGER NOT NULL
);
INSERT INTO "Order Lines" VALUES (1001, 'Oak shelf', 2);
INSERT INTO "Order Lines" VALUES (1001, 'Brass hinge', 8);
INSERT INTO "Order Lines" VALUES (1003, 'Reader''s lamp', 1);
INSERT INTO "Order Lines" VALUES (1005, 'Walnut desk', 1);

-- Reminders noted by the sample's script Add Reminder.
CREATE TABLE Reminders (
    Customer VARCHAR(60) NOT NULL,
    Note VARCHAR(200) NOT NULL
);
