-- The MariaDB tables the sample project copies into (the database script of the schema
-- conversion). Running it again starts from empty tables.
CREATE DATABASE IF NOT EXISTS tarvosk_sample CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
USE tarvosk_sample;
DROP TABLE IF EXISTS order_lines;
DROP TABLE IF EXISTS orders;
DROP TABLE IF EXISTS products;
DROP TABLE IF EXISTS customers;

CREATE TABLE customers (
  customer_id   INT NOT NULL,
  name          VARCHAR(80) NOT NULL,
  city          VARCHAR(40),
  country       VARCHAR(40),
  credit_limit  DECIMAL(12,2),
  created_at    DATETIME NOT NULL,
  PRIMARY KEY (customer_id)
) ENGINE=InnoDB;

CREATE TABLE products (
  product_id    INT NOT NULL,
  sku           CHAR(8) NOT NULL,
  title         VARCHAR(120) NOT NULL,
  unit_price    DECIMAL(10,2) NOT NULL,
  weight_kg     DOUBLE,
  discontinued  TINYINT(1) NOT NULL DEFAULT 0,
  picture       LONGBLOB,
  PRIMARY KEY (product_id),
  UNIQUE KEY sku (sku)
) ENGINE=InnoDB;

CREATE TABLE orders (
  order_id      INT NOT NULL,
  customer_id   INT NOT NULL,
  order_date    DATE NOT NULL,
  shipped_at    DATETIME,
  note          LONGTEXT,
  PRIMARY KEY (order_id),
  CONSTRAINT fk_orders_customers FOREIGN KEY (customer_id) REFERENCES customers (customer_id)
) ENGINE=InnoDB;

CREATE TABLE order_lines (
  order_id      INT NOT NULL,
  line_no       INT NOT NULL,
  product_id    INT NOT NULL,
  quantity      INT NOT NULL,
  price         DECIMAL(10,2) NOT NULL,
  PRIMARY KEY (order_id, line_no),
  KEY ix_order_lines_product (product_id),
  CONSTRAINT fk_order_lines_orders FOREIGN KEY (order_id) REFERENCES orders (order_id),
  CONSTRAINT fk_order_lines_products FOREIGN KEY (product_id) REFERENCES products (product_id)
) ENGINE=InnoDB;
