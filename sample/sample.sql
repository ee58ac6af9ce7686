-- Sample source database for Tarvosk: a small order book in SQLite.
-- Build it with: sqlite3 sample.db < sample.sql
PRAGMA foreign_keys = ON;

CREATE TABLE customers (
  customer_id   INTEGER PRIMARY KEY,
  name          VARCHAR(80) NOT NULL,
  city          VARCHAR(40),
  country       VARCHAR(40),
  credit_limit  DECIMAL(12,2),
  created_at    DATETIME NOT NULL
);

CREATE TABLE products (
  product_id    INTEGER PRIMARY KEY,
  sku           CHAR(8) NOT NULL UNIQUE,
  title         VARCHAR(120) NOT NULL,
  unit_price    DECIMAL(10,2) NOT NULL,
  weight_kg     DOUBLE,
  discontinued  BOOLEAN NOT NULL DEFAULT 0,
  picture       BLOB
);

CREATE TABLE orders (
  order_id      INTEGER PRIMARY KEY,
  customer_id   INTEGER NOT NULL REFERENCES customers(customer_id),
  order_date    DATE NOT NULL,
  shipped_at    DATETIME,
  note          TEXT
);

CREATE TABLE order_lines (
  order_id      INTEGER NOT NULL REFERENCES orders(order_id),
  line_no       INTEGER NOT NULL,
  product_id    INTEGER NOT NULL REFERENCES products(product_id),
  quantity      INTEGER NOT NULL,
  price         DECIMAL(10,2) NOT NULL,
  PRIMARY KEY (order_id, line_no)
);
CREATE INDEX ix_order_lines_product ON order_lines(product_id);

INSERT INTO customers VALUES
  (1, 'Müller & Söhne GmbH', 'München', 'Deutschland', 25000.00, '2019-03-14 09:26:53'),
  (2, 'Café "Le Sélect"', 'Paris', 'France', 1200.50, '2020-11-02 17:05:00'),
  (3, 'O''Brien''s Pub', 'Dublin', 'Ireland', NULL, '2021-01-01 00:00:00'),
  (4, 'Łódź Ceramika S.A.', 'Łódź', 'Polska', 99999999.99, '2018-07-30 12:00:00'),
  (5, 'Τράπεζα Αθηνών', 'Αθήνα', 'Ελλάδα', 0.01, '2022-02-28 23:59:59'),
  (6, '東京商事', '東京', '日本', 500000.00, '2017-05-05 05:05:05'),
  (7, 'Back\slash; Semi;colon Ltd', NULL, NULL, -150.75, '2023-09-09 09:09:09');

INSERT INTO products VALUES
  (1, 'CH-0001', 'Chai – Darjeeling (500 g)', 18.00, 0.5, 0, X'89504E470D0A1A0A0000'),
  (2, 'CH-0002', 'Chang Ale 24×0.33 l', 19.00, 8.9, 0, NULL),
  (3, 'AN-0003', 'Aniseed Syrup, 12 × 550 ml', 10.00, 7.2, 1, X'00FF00FF'),
  (4, 'GU-0004', 'Gumbär Gummibärchen', 31.23, 0.25, 0, X''),
  (5, 'RA-0005', 'Raclette Courdavault “AOP”', 55.00, NULL, 0, NULL);

INSERT INTO orders VALUES
  (10248, 1, '2024-07-04', '2024-07-16 10:00:00', 'Ship with care.'),
  (10249, 2, '2024-07-05', NULL, NULL),
  (10250, 4, '2024-07-08', '2024-07-12 08:30:15', 'Multi-line note:
second line with tab	and "quotes"'),
  (10251, 6, '2024-07-08', '2024-07-15 14:45:00', '配送は午前中に'),
  (10252, 7, '2024-07-09', NULL, 'DROP TABLE orders; -- not a statement, just text');

INSERT INTO order_lines VALUES
  (10248, 1, 1, 12, 14.00),
  (10248, 2, 3, 10, 9.80),
  (10249, 1, 2, 9, 18.60),
  (10250, 1, 4, 35, 7.70),
  (10250, 2, 5, 15, 42.40),
  (10250, 3, 1, 15, 16.80),
  (10251, 1, 2, 6, 16.80),
  (10252, 1, 5, 40, 44.00),
  (10252, 2, 3, 1, 0.01);
