-- Velmora POS tables. Run statement by statement by SchemaInitializer: every
-- statement ends with a semicolon at the end of a line, and lines that start
-- with two dashes are comments.
--
-- Kinds: money DECIMAL(12,2), quantities DECIMAL(12,3), rates DECIMAL(18,8),
-- flags TINYINT(1), dates of sales and receivables VARCHAR(10) (YYYY-MM-DD,
-- so text order is date order), times VARCHAR(8) (HH:MM:SS); every other text
-- VARCHAR(255) or longer, since values are stored as the callers give them.
--
-- Only the rows that belong to another row are tied by foreign keys (they go
-- with their owner). Every other reference is left unenforced: a product may
-- point to a deleted category, a sale to a deleted client, and so on.

CREATE TABLE IF NOT EXISTS categoria (
    categoria_id INT NOT NULL AUTO_INCREMENT,
    categoria_nombre VARCHAR(255) NOT NULL,
    categoria_ubicacion VARCHAR(255) DEFAULT NULL,
    PRIMARY KEY (categoria_id),
    KEY idx_categoria_nombre (categoria_nombre)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS producto (
    producto_id INT NOT NULL AUTO_INCREMENT,
    producto_codigo VARCHAR(255) DEFAULT NULL,
    producto_nombre VARCHAR(255) NOT NULL,
    producto_precio_compra DECIMAL(12,2) NOT NULL DEFAULT 0.00,
    producto_precio_venta_1 DECIMAL(12,2) NOT NULL DEFAULT 0.00,
    producto_stock_total DECIMAL(12,3) NOT NULL DEFAULT 0.000,
    producto_tipo_unidad VARCHAR(255) NOT NULL DEFAULT 'Unidad',
    categoria_id INT NOT NULL DEFAULT 1,
    -- When the server last wrote the row: the terminals ask for the products
    -- changed since the newest one they hold. Hidden from SELECT *, so
    -- exports and column-less inserts keep the product's own columns.
    producto_modificado TIMESTAMP(6) NOT NULL DEFAULT CURRENT_TIMESTAMP(6)
        ON UPDATE CURRENT_TIMESTAMP(6) INVISIBLE,
    PRIMARY KEY (producto_id),
    KEY idx_producto_nombre (producto_nombre),
    KEY idx_producto_codigo (producto_codigo),
    KEY idx_producto_categoria (categoria_id),
    KEY idx_producto_modificado (producto_modificado),
    -- The low-stock counts read a range of this index; the start-up check
    -- of the kept stock value reads it alone rather than every product row.
    KEY idx_producto_stock_compra (producto_stock_total, producto_precio_compra)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS cliente (
    cliente_id INT NOT NULL AUTO_INCREMENT,
    cliente_nombre VARCHAR(255) NOT NULL,
    cliente_apellido VARCHAR(255) DEFAULT '',
    cliente_numero_documento VARCHAR(255) DEFAULT NULL,
    cliente_tipo_documento VARCHAR(255) DEFAULT 'V',
    cliente_telefono VARCHAR(255) DEFAULT NULL,
    cliente_provincia VARCHAR(255) DEFAULT NULL,
    cliente_ciudad VARCHAR(255) DEFAULT NULL,
    cliente_direccion TEXT DEFAULT NULL,
    cliente_email VARCHAR(255) DEFAULT NULL,
    cliente_limite_credito DECIMAL(12,2) NOT NULL DEFAULT 0.00,
    cliente_estado VARCHAR(255) NOT NULL DEFAULT 'Activo',
    PRIMARY KEY (cliente_id),
    KEY idx_cliente_nombre (cliente_nombre),
    KEY idx_cliente_documento (cliente_numero_documento)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS rol (
    rol_id INT NOT NULL AUTO_INCREMENT,
    rol_nombre VARCHAR(255) NOT NULL,
    PRIMARY KEY (rol_id),
    KEY idx_rol_nombre (rol_nombre)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Login names and e-mails are not unique: the login takes the first match,
-- and the company e-mail may become user 1's login name at any time.
CREATE TABLE IF NOT EXISTS usuario (
    usuario_id INT NOT NULL AUTO_INCREMENT,
    usuario_usuario VARCHAR(255) NOT NULL,
    usuario_clave VARCHAR(255) DEFAULT NULL,
    usuario_nombre VARCHAR(255) NOT NULL DEFAULT '',
    usuario_apellido VARCHAR(255) DEFAULT '',
    usuario_email VARCHAR(255) DEFAULT '',
    rol_id INT NOT NULL DEFAULT 2,
    caja_id INT NOT NULL DEFAULT 1,
    PRIMARY KEY (usuario_id),
    KEY idx_usuario_usuario (usuario_usuario),
    KEY idx_usuario_email (usuario_email)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Drawers. Row 1 is the shop's shared register; a till that counts its own
-- drawer has a row of its own, named by caja_terminal. caja_estado and
-- caja_efectivo keep their meaning for tills of earlier versions: open or
-- closed, and the dollars in cash the drawer should hold (kept by the
-- ledger's trigger below, set by each opening and count).
CREATE TABLE IF NOT EXISTS caja (
    caja_id INT NOT NULL,
    caja_estado VARCHAR(255) NOT NULL DEFAULT 'cerrada',
    caja_efectivo DECIMAL(12,2) NOT NULL DEFAULT 0.00,
    caja_terminal VARCHAR(255) DEFAULT NULL,
    PRIMARY KEY (caja_id),
    UNIQUE KEY uq_caja_terminal (caja_terminal)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS venta (
    venta_id INT NOT NULL AUTO_INCREMENT,
    venta_codigo VARCHAR(255) NOT NULL,
    venta_fecha VARCHAR(10) NOT NULL,
    venta_hora VARCHAR(8) NOT NULL,
    venta_total DECIMAL(12,2) NOT NULL DEFAULT 0.00,
    venta_pagado DECIMAL(12,2) NOT NULL DEFAULT 0.00,
    venta_cambio DECIMAL(12,2) NOT NULL DEFAULT 0.00,
    venta_tipo VARCHAR(255) NOT NULL DEFAULT 'Contado',
    usuario_id INT DEFAULT NULL,
    cliente_id INT DEFAULT NULL,
    caja_id INT NOT NULL DEFAULT 1,
    tasa_cambio DECIMAL(18,8) NOT NULL DEFAULT 1.00000000,
    -- The date from which the sale's rate applies (YYYY-MM-DD); NULL when
    -- the sale had no rate of known date.
    tasa_fecha VARCHAR(10) DEFAULT NULL,
    -- IGTF on the part paid in foreign currency, in dollars.
    venta_igtf DECIMAL(12,2) NOT NULL DEFAULT 0.00,
    -- venta_pagado and venta_cambio are dollars (the lines' value and the
    -- change's); the change as handed over is this amount in this currency.
    venta_cambio_moneda VARCHAR(3) NOT NULL DEFAULT 'USD',
    venta_cambio_monto DECIMAL(16,2) NOT NULL DEFAULT 0.00,
    -- The till that rang it; empty for a sale rung by a till of an earlier
    -- version, which writes no payment lines (the triggers below do).
    venta_terminal VARCHAR(255) NOT NULL DEFAULT '',
    -- The sale's identity, made at the till and kept when the till runs the
    -- sale again, so a sale is never stored twice and a COMMIT whose answer
    -- was lost can be looked up on any server; NULL for a till of an earlier
    -- version.
    venta_uuid CHAR(36) DEFAULT NULL,
    -- The code the ticket of a sale made while the till was offline carried.
    venta_codigo_offline VARCHAR(255) DEFAULT NULL,
    PRIMARY KEY (venta_id),
    UNIQUE KEY uq_venta_codigo (venta_codigo),
    UNIQUE KEY uq_venta_uuid (venta_uuid),
    KEY idx_venta_fecha (venta_fecha),
    -- The dashboard's sums by day, and the start-up check of the kept
    -- counts by type, read these alone.
    KEY idx_venta_fecha_total (venta_fecha, venta_total),
    KEY idx_venta_tipo (venta_tipo),
    KEY idx_venta_usuario (usuario_id),
    KEY idx_venta_cliente (cliente_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Every sale code ever given, kept when its sale is voided, so that no code
-- names two sales.
CREATE TABLE IF NOT EXISTS venta_codigo_emitido (
    venta_codigo VARCHAR(255) NOT NULL,
    PRIMARY KEY (venta_codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Lines refer to their sale by code and go with it.
CREATE TABLE IF NOT EXISTS venta_detalle (
    venta_detalle_id INT NOT NULL AUTO_INCREMENT,
    venta_detalle_cantidad DECIMAL(12,3) NOT NULL,
    venta_detalle_precio_compra DECIMAL(12,2) NOT NULL DEFAULT 0.00,
    venta_detalle_precio_venta DECIMAL(12,2) NOT NULL,
    venta_detalle_total DECIMAL(12,2) NOT NULL,
    venta_detalle_descripcion VARCHAR(255) DEFAULT NULL,
    venta_codigo VARCHAR(255) NOT NULL,
    producto_id INT DEFAULT NULL,
    PRIMARY KEY (venta_detalle_id),
    KEY idx_venta_detalle_producto (producto_id),
    CONSTRAINT fk_venta_detalle_venta FOREIGN KEY (venta_codigo)
        REFERENCES venta (venta_codigo) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS empresa_config (
    empresa_config_id INT NOT NULL,
    empresa_nombre VARCHAR(255) DEFAULT '',
    empresa_telefono VARCHAR(255) DEFAULT '',
    empresa_email VARCHAR(255) DEFAULT '',
    empresa_direccion TEXT DEFAULT NULL,
    empresa_rif VARCHAR(255) DEFAULT '',
    preferencia_tasa VARCHAR(255) NOT NULL DEFAULT 'BCV',
    mod_licoreria TINYINT(1) NOT NULL DEFAULT 0,
    mod_panaderia TINYINT(1) NOT NULL DEFAULT 0,
    mod_restaurante TINYINT(1) NOT NULL DEFAULT 0,
    setup_completado TINYINT(1) NOT NULL DEFAULT 0,
    db_sync_enabled TINYINT(1) NOT NULL DEFAULT 0,
    db_host VARCHAR(255) DEFAULT '',
    db_user VARCHAR(255) DEFAULT '',
    db_pass VARCHAR(255) DEFAULT '',
    db_name VARCHAR(255) DEFAULT '',
    db_port VARCHAR(255) DEFAULT '',
    -- IGTF on payments in foreign currency, off until the shop turns it on.
    igtf_activo TINYINT(1) NOT NULL DEFAULT 0,
    igtf_porcentaje DECIMAL(5,2) NOT NULL DEFAULT 3.00,
    -- Bank holidays (YYYY-MM-DD, separated by commas): no official rate is
    -- published on them.
    feriados TEXT DEFAULT NULL,
    PRIMARY KEY (empresa_config_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Only ever appended to: the highest id is the newest rate. tasa_fecha is
-- the date from which it applies (YYYY-MM-DD); NULL for a rate stored by an
-- earlier version, whose date is unknown.
CREATE TABLE IF NOT EXISTS tasa_dia (
    id INT NOT NULL AUTO_INCREMENT,
    tasa DECIMAL(18,8) NOT NULL,
    tasa_fecha VARCHAR(10) DEFAULT NULL,
    PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS metodo_pago (
    metodo_pago_id INT NOT NULL AUTO_INCREMENT,
    metodo_pago_nombre VARCHAR(255) NOT NULL,
    metodo_pago_referencia TINYINT(1) NOT NULL DEFAULT 0,
    metodo_pago_activo TINYINT(1) NOT NULL DEFAULT 1,
    -- 'USD' or 'Bs': the currency its amounts are in.
    metodo_pago_moneda VARCHAR(3) NOT NULL DEFAULT 'USD',
    -- Notes in the drawer: only these count as cash and give change.
    metodo_pago_efectivo TINYINT(1) NOT NULL DEFAULT 0,
    PRIMARY KEY (metodo_pago_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One receivable per credit sale; goes with its sale.
CREATE TABLE IF NOT EXISTS cuenta_por_cobrar (
    cuenta_id INT NOT NULL AUTO_INCREMENT,
    venta_codigo VARCHAR(255) NOT NULL,
    cliente_id INT DEFAULT NULL,
    cuenta_monto_total DECIMAL(12,2) NOT NULL DEFAULT 0.00,
    cuenta_saldo DECIMAL(12,2) NOT NULL DEFAULT 0.00,
    cuenta_fecha_vencimiento VARCHAR(10) DEFAULT NULL,
    cuenta_estado VARCHAR(255) NOT NULL DEFAULT 'pendiente',
    PRIMARY KEY (cuenta_id),
    KEY idx_cxc_cliente (cliente_id),
    KEY idx_cxc_estado_vencimiento (cuenta_estado, cuenta_fecha_vencimiento),
    CONSTRAINT fk_cxc_venta FOREIGN KEY (venta_codigo)
        REFERENCES venta (venta_codigo) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Payments on a receivable; voiding a credit sale sums pago_monto and takes
-- it back out of the register. Go with their receivable.
CREATE TABLE IF NOT EXISTS cuenta_por_cobrar_pago (
    pago_id INT NOT NULL AUTO_INCREMENT,
    cuenta_id INT NOT NULL,
    pago_monto DECIMAL(12,2) NOT NULL,
    pago_fecha VARCHAR(10) DEFAULT NULL,
    pago_hora VARCHAR(8) DEFAULT NULL,
    usuario_id INT DEFAULT NULL,
    metodo_pago_id INT DEFAULT NULL,
    metodo_pago_nombre VARCHAR(255) DEFAULT NULL,
    caja_id INT DEFAULT NULL,
    -- pago_monto is dollars; the payment as handed over is
    -- pago_monto_moneda in pago_moneda (NULL: pago_monto in dollars, as an
    -- earlier version wrote it, which counted every payment as cash).
    pago_moneda VARCHAR(3) NOT NULL DEFAULT 'USD',
    pago_monto_moneda DECIMAL(16,2) DEFAULT NULL,
    pago_efectivo TINYINT(1) NOT NULL DEFAULT 1,
    -- The till that took it; empty for a till of an earlier version.
    pago_terminal VARCHAR(255) NOT NULL DEFAULT '',
    PRIMARY KEY (pago_id),
    CONSTRAINT fk_cxc_pago_cuenta FOREIGN KEY (cuenta_id)
        REFERENCES cuenta_por_cobrar (cuenta_id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Dates here are dd/mm/YYYY HH:MM texts. Deposits of a voided sale are deleted
-- by the voiding itself (by venta_codigo), not by a foreign key: a deposit
-- need not come from a sale.
CREATE TABLE IF NOT EXISTS licoreria_deposito (
    deposito_id INT NOT NULL AUTO_INCREMENT,
    cliente_id INT NOT NULL,
    producto_id INT NOT NULL,
    cantidad_total DECIMAL(12,3) NOT NULL,
    cantidad_entregada DECIMAL(12,3) NOT NULL DEFAULT 0.000,
    venta_codigo VARCHAR(255) DEFAULT NULL,
    fecha_registro VARCHAR(255) DEFAULT NULL,
    fecha_ultima_entrega VARCHAR(255) DEFAULT NULL,
    estado VARCHAR(255) NOT NULL DEFAULT 'Activo',
    notas TEXT DEFAULT NULL,
    PRIMARY KEY (deposito_id),
    KEY idx_deposito_cliente (cliente_id),
    KEY idx_deposito_venta (venta_codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS restaurante_mesa (
    mesa_id INT NOT NULL AUTO_INCREMENT,
    mesa_numero VARCHAR(255) NOT NULL,
    mesa_ubicacion VARCHAR(255) DEFAULT NULL,
    mesa_estado VARCHAR(255) NOT NULL DEFAULT 'disponible',
    mesa_reserva_nombre VARCHAR(255) DEFAULT NULL,
    PRIMARY KEY (mesa_id),
    -- One table per number, also when two tills create it at once.
    UNIQUE KEY uq_mesa_numero (mesa_numero)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS restaurante_orden (
    orden_id INT NOT NULL AUTO_INCREMENT,
    mesa_id INT NOT NULL,
    usuario_id INT DEFAULT NULL,
    cliente_id INT NOT NULL DEFAULT 1,
    orden_fecha DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    orden_estado VARCHAR(255) NOT NULL DEFAULT 'abierta',
    orden_total DECIMAL(12,2) NOT NULL DEFAULT 0.00,
    PRIMARY KEY (orden_id),
    KEY idx_orden_mesa (mesa_id),
    KEY idx_orden_estado (orden_estado)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Order lines go with their order.
CREATE TABLE IF NOT EXISTS restaurante_orden_detalle (
    detalle_id INT NOT NULL AUTO_INCREMENT,
    orden_id INT NOT NULL,
    producto_id INT NOT NULL,
    cantidad DECIMAL(12,3) NOT NULL,
    precio_venta DECIMAL(12,2) NOT NULL,
    subtotal DECIMAL(12,2) NOT NULL,
    PRIMARY KEY (detalle_id),
    KEY idx_orden_detalle_producto (producto_id),
    CONSTRAINT fk_orden_detalle_orden FOREIGN KEY (orden_id)
        REFERENCES restaurante_orden (orden_id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- At most one recipe per finished product: saving one inserts or renames.
CREATE TABLE IF NOT EXISTS receta (
    receta_id INT NOT NULL AUTO_INCREMENT,
    producto_id INT NOT NULL,
    receta_nombre VARCHAR(255) DEFAULT NULL,
    PRIMARY KEY (receta_id),
    UNIQUE KEY uq_receta_producto (producto_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Ingredients are deleted explicitly before their recipe.
CREATE TABLE IF NOT EXISTS receta_detalle (
    receta_detalle_id INT NOT NULL AUTO_INCREMENT,
    receta_id INT NOT NULL,
    insumo_id INT NOT NULL,
    cantidad DECIMAL(12,3) NOT NULL,
    PRIMARY KEY (receta_detalle_id),
    KEY idx_receta_detalle_receta (receta_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Parked sales-terminal tabs: one row per user and tab, saved by upsert.
CREATE TABLE IF NOT EXISTS carrito_temporal (
    id INT NOT NULL AUTO_INCREMENT,
    usuario_id INT NOT NULL,
    tab_id INT NOT NULL,
    carrito_data LONGTEXT NOT NULL,
    fecha_actualizacion DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    PRIMARY KEY (id),
    UNIQUE KEY uq_carrito_usuario_tab (usuario_id, tab_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A drawer's sessions, from an opening to its count. At most one is open per
-- drawer (sesion_abierta is the drawer while open, NULL after).
CREATE TABLE IF NOT EXISTS caja_sesion (
    sesion_id INT NOT NULL AUTO_INCREMENT,
    caja_id INT NOT NULL,
    sesion_estado VARCHAR(16) NOT NULL DEFAULT 'abierta',
    sesion_abierta INT AS (IF(sesion_estado = 'abierta', caja_id, NULL)) PERSISTENT,
    sesion_apertura VARCHAR(19) NOT NULL,
    usuario_apertura INT DEFAULT NULL,
    terminal_apertura VARCHAR(255) NOT NULL DEFAULT '',
    sesion_cierre VARCHAR(19) DEFAULT NULL,
    usuario_cierre INT DEFAULT NULL,
    terminal_cierre VARCHAR(255) DEFAULT NULL,
    PRIMARY KEY (sesion_id),
    UNIQUE KEY uq_caja_sesion_abierta (sesion_abierta),
    KEY idx_caja_sesion_caja (caja_id, sesion_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The register's ledger: every movement of money, appended and never
-- changed. monto is in its currency, positive into the drawer (or the
-- shop's account) and negative out of it. Kinds: 'apertura' (the opening
-- amount as typed), 'venta' (a payment line), 'cambio' (change given),
-- 'abono' (a receivable payment), 'anulacion' (a void, each line reversed),
-- 'cierre' (the count: what was found, not a movement). Rows outside any
-- session (sesion_id NULL) were rung while the drawer was closed. A voided
-- sale's rows stay: the ledger keeps no foreign key to the sale.
-- movimiento_legado marks rows written here for a till of an earlier
-- version, which moved caja_efectivo itself.
CREATE TABLE IF NOT EXISTS caja_movimiento (
    movimiento_id BIGINT NOT NULL AUTO_INCREMENT,
    sesion_id INT DEFAULT NULL,
    caja_id INT NOT NULL DEFAULT 1,
    movimiento_tipo VARCHAR(16) NOT NULL,
    metodo_pago_id INT DEFAULT NULL,
    metodo_pago_nombre VARCHAR(255) NOT NULL DEFAULT '',
    movimiento_moneda VARCHAR(3) NOT NULL DEFAULT 'USD',
    movimiento_efectivo TINYINT(1) NOT NULL DEFAULT 0,
    movimiento_monto DECIMAL(16,2) NOT NULL,
    movimiento_monto_usd DECIMAL(12,2) NOT NULL,
    movimiento_referencia VARCHAR(255) NOT NULL DEFAULT '',
    venta_codigo VARCHAR(255) DEFAULT NULL,
    cuenta_id INT DEFAULT NULL,
    pago_id INT DEFAULT NULL,  -- the receivable payment of an 'abono'
    usuario_id INT DEFAULT NULL,
    terminal VARCHAR(255) NOT NULL DEFAULT '',
    movimiento_fecha VARCHAR(19) NOT NULL,
    movimiento_legado TINYINT(1) NOT NULL DEFAULT 0,
    PRIMARY KEY (movimiento_id),
    KEY idx_movimiento_sesion (sesion_id, movimiento_tipo),
    KEY idx_movimiento_venta (venta_codigo, movimiento_tipo),
    -- A row that must go into an open session asks for -1 when its drawer
    -- has none, which this refuses (the writer learns the drawer closed).
    CONSTRAINT chk_movimiento_sesion CHECK (sesion_id IS NULL OR sesion_id > 0)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A sale's payment lines are its 'venta' rows of the ledger: method,
-- currency, the amount in that currency and its value in dollars at the
-- sale's rate. They go with their sale (the ledger keeps them).
CREATE VIEW IF NOT EXISTS venta_pago AS
    SELECT m.movimiento_id AS venta_pago_id, m.venta_codigo, m.metodo_pago_id,
        m.metodo_pago_nombre, m.movimiento_moneda AS venta_pago_moneda,
        m.movimiento_monto AS venta_pago_monto, m.movimiento_monto_usd AS venta_pago_monto_usd,
        m.movimiento_referencia AS venta_pago_referencia,
        m.movimiento_efectivo AS venta_pago_efectivo
    FROM caja_movimiento m JOIN venta v ON v.venta_codigo = m.venta_codigo
    WHERE m.movimiento_tipo = 'venta';

-- Figures over every sale or product, kept by the server as the rows change
-- (the triggers below), so the dashboard and the inventory cards read a few
-- rows instead of the whole table. Each connection adds into the row of its
-- own shard (its id modulo 256), so tills selling at the same time do not
-- queue on one counter; a figure is the sum over the shards. Start-up
-- reconciles them with the tables once (SchemaInitializer).
CREATE TABLE IF NOT EXISTS venta_tipo_resumen (
    venta_tipo VARCHAR(255) NOT NULL,
    resumen_shard SMALLINT NOT NULL,
    resumen_ventas BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (venta_tipo, resumen_shard)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The payment lines of the sales per method, for the dashboard's pie, kept
-- the same way: a line counts while its sale exists.
CREATE TABLE IF NOT EXISTS venta_metodo_resumen (
    metodo_pago_nombre VARCHAR(255) NOT NULL,
    resumen_shard SMALLINT NOT NULL,
    resumen_lineas BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (metodo_pago_nombre, resumen_shard)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Product count, stock value (cost x stock, exact, rounded only when read)
-- and the products whose stock is below the low-stock line of 5 units.
CREATE TABLE IF NOT EXISTS producto_resumen (
    resumen_shard SMALLINT NOT NULL,
    resumen_productos BIGINT NOT NULL DEFAULT 0,
    resumen_valor DECIMAL(38,5) NOT NULL DEFAULT 0,
    resumen_bajos BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (resumen_shard)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One statement each, so the file needs no delimiter; a change writes its
-- delta in the same transaction, and a rollback takes it back with it.
-- A sale's code recorded as given as its row goes in: a code given before
-- (a voided sale's) refuses the row with a duplicate key.
CREATE TRIGGER IF NOT EXISTS trg_venta_codigo_emitido BEFORE INSERT ON venta FOR EACH ROW
    INSERT INTO venta_codigo_emitido (venta_codigo) VALUES (NEW.venta_codigo);

CREATE TRIGGER IF NOT EXISTS trg_venta_resumen_alta AFTER INSERT ON venta FOR EACH ROW
    INSERT INTO venta_tipo_resumen (venta_tipo, resumen_shard, resumen_ventas)
    VALUES (NEW.venta_tipo, CONNECTION_ID() MOD 256, 1)
    ON DUPLICATE KEY UPDATE resumen_ventas = resumen_ventas + VALUES(resumen_ventas);

CREATE TRIGGER IF NOT EXISTS trg_venta_resumen_cambio AFTER UPDATE ON venta FOR EACH ROW
    INSERT INTO venta_tipo_resumen (venta_tipo, resumen_shard, resumen_ventas)
    VALUES (OLD.venta_tipo, CONNECTION_ID() MOD 256, -1),
           (NEW.venta_tipo, CONNECTION_ID() MOD 256, 1)
    ON DUPLICATE KEY UPDATE resumen_ventas = resumen_ventas + VALUES(resumen_ventas);

CREATE TRIGGER IF NOT EXISTS trg_venta_resumen_baja AFTER DELETE ON venta FOR EACH ROW
    INSERT INTO venta_tipo_resumen (venta_tipo, resumen_shard, resumen_ventas)
    VALUES (OLD.venta_tipo, CONNECTION_ID() MOD 256, -1)
    ON DUPLICATE KEY UPDATE resumen_ventas = resumen_ventas + VALUES(resumen_ventas);

-- One IF (its inner statement ends mid-line): the ledger's other rows
-- touch nothing.
CREATE TRIGGER IF NOT EXISTS trg_venta_metodo_alta AFTER INSERT ON caja_movimiento FOR EACH ROW
    IF NEW.movimiento_tipo = 'venta' THEN
        INSERT INTO venta_metodo_resumen (metodo_pago_nombre, resumen_shard, resumen_lineas)
        VALUES (NEW.metodo_pago_nombre, CONNECTION_ID() MOD 256, 1)
        ON DUPLICATE KEY UPDATE resumen_lineas = resumen_lineas + VALUES(resumen_lineas); END IF;

-- A voided sale's lines stay in the ledger: they stop counting with it.
CREATE TRIGGER IF NOT EXISTS trg_venta_metodo_baja AFTER DELETE ON venta FOR EACH ROW
    INSERT INTO venta_metodo_resumen (metodo_pago_nombre, resumen_shard, resumen_lineas)
    SELECT metodo_pago_nombre, CONNECTION_ID() MOD 256, -COUNT(*) FROM caja_movimiento
    WHERE venta_codigo = OLD.venta_codigo AND movimiento_tipo = 'venta'
    GROUP BY metodo_pago_nombre
    ON DUPLICATE KEY UPDATE resumen_lineas = resumen_lineas + VALUES(resumen_lineas);

CREATE TRIGGER IF NOT EXISTS trg_producto_resumen_alta AFTER INSERT ON producto FOR EACH ROW
    INSERT INTO producto_resumen (resumen_shard, resumen_productos, resumen_valor, resumen_bajos)
    VALUES (CONNECTION_ID() MOD 256, 1, NEW.producto_precio_compra * NEW.producto_stock_total,
            NEW.producto_stock_total < 5)
    ON DUPLICATE KEY UPDATE resumen_productos = resumen_productos + VALUES(resumen_productos),
                            resumen_valor = resumen_valor + VALUES(resumen_valor),
                            resumen_bajos = resumen_bajos + VALUES(resumen_bajos);

CREATE TRIGGER IF NOT EXISTS trg_producto_resumen_cambio AFTER UPDATE ON producto FOR EACH ROW
    INSERT INTO producto_resumen (resumen_shard, resumen_productos, resumen_valor, resumen_bajos)
    VALUES (CONNECTION_ID() MOD 256, 0,
            NEW.producto_precio_compra * NEW.producto_stock_total -
            OLD.producto_precio_compra * OLD.producto_stock_total,
            (NEW.producto_stock_total < 5) - (OLD.producto_stock_total < 5))
    ON DUPLICATE KEY UPDATE resumen_valor = resumen_valor + VALUES(resumen_valor),
                            resumen_bajos = resumen_bajos + VALUES(resumen_bajos);

CREATE TRIGGER IF NOT EXISTS trg_producto_resumen_baja AFTER DELETE ON producto FOR EACH ROW
    INSERT INTO producto_resumen (resumen_shard, resumen_productos, resumen_valor, resumen_bajos)
    VALUES (CONNECTION_ID() MOD 256, -1, -(OLD.producto_precio_compra * OLD.producto_stock_total),
            -(OLD.producto_stock_total < 5))
    ON DUPLICATE KEY UPDATE resumen_productos = resumen_productos + VALUES(resumen_productos),
                            resumen_valor = resumen_valor + VALUES(resumen_valor),
                            resumen_bajos = resumen_bajos + VALUES(resumen_bajos);

-- The ledger keeps the dollars in cash of the drawer, so a sale writes its
-- lines, change and drawer in one statement. An opening and a count set
-- caja_efectivo themselves.
-- The body is one IF (its inner statement ends mid-line): a row of another
-- kind touches nothing.
CREATE TRIGGER IF NOT EXISTS trg_movimiento_efectivo AFTER INSERT ON caja_movimiento FOR EACH ROW
    IF NEW.movimiento_efectivo = 1 AND NEW.movimiento_moneda = 'USD'
        AND NEW.movimiento_legado = 0
        AND NEW.movimiento_tipo IN ('venta', 'cambio', 'abono', 'anulacion') THEN
        UPDATE caja SET caja_efectivo = ROUND(caja_efectivo + NEW.movimiento_monto, 2)
        WHERE caja_id = NEW.caja_id; END IF;

-- A till of an earlier version writes no ledger rows: its cash sale is one
-- line of the shop's first cash method in dollars, in the shared register's
-- open session (outside any when it is closed); its own statements move
-- caja_efectivo.
CREATE TRIGGER IF NOT EXISTS trg_venta_legado AFTER INSERT ON venta FOR EACH ROW
    IF NEW.venta_terminal = '' AND NEW.venta_tipo = 'Contado' THEN
        INSERT INTO caja_movimiento (sesion_id, caja_id, movimiento_tipo, metodo_pago_id,
            metodo_pago_nombre, movimiento_moneda, movimiento_efectivo, movimiento_monto,
            movimiento_monto_usd, venta_codigo, usuario_id, movimiento_fecha, movimiento_legado)
        SELECT s.sesion_id, 1, 'venta', m.metodo_pago_id,
            COALESCE(m.metodo_pago_nombre, 'Efectivo'), 'USD', 1, NEW.venta_total,
            NEW.venta_total, NEW.venta_codigo, NEW.usuario_id,
            CONCAT(NEW.venta_fecha, ' ', NEW.venta_hora), 1
        FROM (SELECT 1 AS una) u
        LEFT JOIN (SELECT metodo_pago_id, metodo_pago_nombre FROM metodo_pago
            WHERE metodo_pago_efectivo = 1 AND metodo_pago_moneda = 'USD'
            ORDER BY metodo_pago_id LIMIT 1) m ON 1 = 1
        LEFT JOIN caja_sesion s ON s.sesion_abierta = 1; END IF;

-- A void by a till of an earlier version: the sale's lines, change and
-- receivable payments reversed into the open session of its drawer. A till
-- of this version writes its own reversal first, which this finds.
CREATE TRIGGER IF NOT EXISTS trg_venta_legado_anulacion BEFORE DELETE ON venta FOR EACH ROW
    INSERT INTO caja_movimiento (sesion_id, caja_id, movimiento_tipo, metodo_pago_id,
        metodo_pago_nombre, movimiento_moneda, movimiento_efectivo, movimiento_monto,
        movimiento_monto_usd, venta_codigo, cuenta_id, pago_id, movimiento_fecha,
        movimiento_legado)
    SELECT s.sesion_id, OLD.caja_id, 'anulacion', r.metodo_pago_id, r.metodo_pago_nombre,
        r.movimiento_moneda, r.movimiento_efectivo, -r.movimiento_monto,
        -r.movimiento_monto_usd, OLD.venta_codigo, r.cuenta_id, r.pago_id, CAST(NOW() AS CHAR), 1
    FROM caja_movimiento r LEFT JOIN caja_sesion s ON s.sesion_abierta = OLD.caja_id
    WHERE r.venta_codigo = OLD.venta_codigo
        AND r.movimiento_tipo IN ('venta', 'cambio', 'abono')
        AND NOT EXISTS (SELECT 1 FROM caja_movimiento a WHERE a.venta_codigo = OLD.venta_codigo
            AND a.movimiento_tipo = 'anulacion');

-- A receivable payment taken by a till of an earlier version, which counted
-- every payment as cash in dollars.
CREATE TRIGGER IF NOT EXISTS trg_abono_legado AFTER INSERT ON cuenta_por_cobrar_pago FOR EACH ROW
    INSERT INTO caja_movimiento (sesion_id, caja_id, movimiento_tipo, metodo_pago_id,
        metodo_pago_nombre, movimiento_moneda, movimiento_efectivo, movimiento_monto,
        movimiento_monto_usd, venta_codigo, cuenta_id, pago_id, usuario_id, movimiento_fecha,
        movimiento_legado)
    SELECT s.sesion_id, 1, 'abono', NEW.metodo_pago_id, COALESCE(NEW.metodo_pago_nombre, ''),
        'USD', 1, NEW.pago_monto, NEW.pago_monto, c.venta_codigo, NEW.cuenta_id, NEW.pago_id,
        NEW.usuario_id, CAST(NOW() AS CHAR), 1
    FROM cuenta_por_cobrar c LEFT JOIN caja_sesion s ON s.sesion_abierta = 1
    WHERE c.cuenta_id = NEW.cuenta_id AND NEW.pago_terminal = '';

-- A rate written by a till of an earlier version carries no date: it
-- applies from the day it was written, as that till uses it.
CREATE TRIGGER IF NOT EXISTS trg_tasa_fecha BEFORE INSERT ON tasa_dia FOR EACH ROW
    IF NEW.tasa_fecha IS NULL THEN SET NEW.tasa_fecha = CAST(CURDATE() AS CHAR); END IF;
